#include "TPasswordDialog.h"

#include "Language.h"
#include "TestHooks.h"

#include <QApplication>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

template <typename T> std::unique_ptr<T> make(QWidget *parent, const char *name, QRect geometry)
{
    auto widget = std::make_unique<T>(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

// A label placed at a point, as wide as its text.
std::unique_ptr<QLabel> makeLabel(QWidget *parent, const char *name, QPoint at, const QString &text)
{
    auto label = make<QLabel>(parent, name, QRect(at, QSize()));
    label->setText(text);
    label->adjustSize();
    return label;
}

constexpr int FormWidth = 560;
constexpr int FormHeight = 308;
constexpr int TopHeight = 65;
constexpr int BottomHeight = 50;

} // namespace

TPasswordDialog::TPasswordDialog(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("PasswordDialog"));
    setWindowTitle(QStringLiteral("Quindro"));
    setFixedSize(FormWidth, FormHeight);

    PanelTop = make<QFrame>(this, "PanelTop", QRect(0, 0, FormWidth, TopHeight));
    PanelTop->setFrameShape(QFrame::StyledPanel);
    Rectangle1 = make<QFrame>(
        this, "Rectangle1", QRect(0, TopHeight, FormWidth, FormHeight - TopHeight - BottomHeight));
    Rectangle1->setStyleSheet(
        QStringLiteral("#Rectangle1 { background-color: white; border: 1px solid white; }"));
    PanelBottom
        = make<QFrame>(this, "PanelBottom", QRect(0, FormHeight - BottomHeight, FormWidth, BottomHeight));
    PanelBottom->setFrameShape(QFrame::StyledPanel);

    LabelTitle
        = makeLabel(PanelTop.get(), "LabelTitle", QPoint(24, 24), QStringLiteral("FILE PROTETTO IN LETTURA"));
    ImageLogo = make<QLabel>(PanelTop.get(), "ImageLogo", QRect(502, 8, 32, 32));
    ImageLogo->setPixmap(QApplication::windowIcon().pixmap(32, 32));

    Label1 = makeLabel(Rectangle1.get(), "Label1", QPoint(16, 64),
        QStringLiteral("Digitare la password per poter aprire il file"));
    edPassword = make<QLineEdit>(Rectangle1.get(), "edPassword", QRect(16, 83, 521, 21));
    edPassword->setEchoMode(QLineEdit::Password);
    lblFileName = makeLabel(Rectangle1.get(), "lblFileName", QPoint(16, 107), QStringLiteral("file"));

    Button1 = make<QPushButton>(PanelBottom.get(), "Button1", QRect(304, 13, 120, 25));
    // The title and the prompt are fixed; the keys speak the interface language.
    Button1->setText(UIText[7]);
    Button1->setDefault(true);
    Button2 = make<QPushButton>(PanelBottom.get(), "Button2", QRect(432, 13, 120, 25));
    Button2->setText(UIText[10]);
    Button2->setAutoDefault(false);
    connect(Button1.get(), &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2.get(), &QPushButton::clicked, this, &QDialog::reject);

    edPassword->setFocus();
}

TPasswordDialog::~TPasswordDialog() = default;

QString TPasswordDialog::ShortenedFileName(const QString &fileName)
{
    if (fileName.size() <= ShownWhole)
        return fileName;
    return fileName.left(ShownHead) + QStringLiteral(" ... ") + fileName.right(ShownTail);
}

void TPasswordDialog::SetFileName(const QString &fileName)
{
    lblFileName->setTextFormat(Qt::PlainText); // the name as it is written
    lblFileName->setText(ShortenedFileName(fileName));
    lblFileName->adjustSize();
}

QString TPasswordDialog::Password() const
{
    return edPassword->text();
}

int TPasswordDialog::exec()
{
    TestHooks::DialogAnswer answer;
    if (TestHooks::takeDialog(&answer)) {
        edPassword->setText(answer.text);
        setResult(answer.accepted ? QDialog::Accepted : QDialog::Rejected);
        return result();
    }
    return QDialog::exec();
}
