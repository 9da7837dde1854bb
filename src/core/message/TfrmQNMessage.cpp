#include "TfrmQNMessage.h"

#include "Language.h"
#include "QNMessage.h"
#include "Vars.h"

#include <QCheckBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TfrmQNMessage *frmQNMessage = nullptr;

namespace {

QLabel *icon(QWidget *parent, const char *name, const char *file)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFixedSize(70, 70);
    l->setPixmap(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(file))).pixmap(70, 70));
    return l;
}

} // namespace

TfrmQNMessage::TfrmQNMessage(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmQNMessage"));
    setFixedSize(560, 308);
    setModal(true);

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("PanelTop"));
    top->setGeometry(0, 0, 560, 65);
    LabelTitle = new QLabel(top);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    LabelTitle->setGeometry(16, 16, 473, 33);
    LabelTitle->setTextFormat(Qt::RichText);
    QFont f = LabelTitle->font();
    f.setPointSize(14);
    LabelTitle->setFont(f);
    ImageLogo = new QLabel(top);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    ImageLogo->setGeometry(502, 8, 32, 32);
    ImageLogo->setPixmap(QIcon(QStringLiteral(":/icons/quindro.svg")).pixmap(32, 32));

    auto *img = new QWidget(this);
    img->setObjectName(QStringLiteral("PanelImg"));
    img->setGeometry(0, 65, 560, 193);
    img->setAutoFillBackground(true);
    img->setStyleSheet(QStringLiteral("QWidget#PanelImg { background: white; border: 1px solid white; }"));
    ImageInfo = icon(img, "ImageInfo", "msg-info");
    ImageError = icon(img, "ImageError", "msg-error");
    ImageHint = icon(img, "ImageHint", "msg-hint");
    ImageQuestion = icon(img, "ImageQuestion", "msg-question");
    ImageWarning = icon(img, "ImageWarning", "msg-warning");
    Memo = new QLabel(img);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setGeometry(104, 8, 449, 177);
    Memo->setTextFormat(Qt::RichText);
    Memo->setWordWrap(true);
    Memo->setAlignment(Qt::AlignLeading | Qt::AlignTop);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("PanelBottom"));
    bottom->setGeometry(0, 258, 560, 50);
    btn1 = new QPushButton(bottom);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->move(466, 15);
    btn2 = new QPushButton(bottom);
    btn2->setObjectName(QStringLiteral("btn2"));
    btn2->move(378, 15);
    btn3 = new QPushButton(bottom);
    btn3->setObjectName(QStringLiteral("btn3"));
    btn3->move(290, 15);
    for (QPushButton *b : {btn1, btn2, btn3}) {
        b->resize(80, 22);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, b] { done(b->property("modalResult").toInt()); });
    }
    cbDimentica = new QCheckBox(bottom);
    cbDimentica->setObjectName(QStringLiteral("cbDimentica"));
    cbDimentica->setGeometry(16, 16, 353, 19);

    // FormCreate: the five icons lie on top of one another.
    for (QLabel *l : {ImageQuestion, ImageInfo, ImageWarning, ImageError, ImageHint})
        l->move(16, 16);
    frmQNMessage = this;
}

TfrmQNMessage::~TfrmQNMessage()
{
    if (frmQNMessage == this)
        frmQNMessage = nullptr;
}

void TfrmQNMessage::SetButton(QPushButton *button, int textSlot, Result result)
{
    button->setText(UIText[size_t(textSlot)]);
    button->setProperty("modalResult", int(result));
    button->show();
}

bool TfrmQNMessage::Prepare(const QString &ATitle, const QString &AMessage, int AType, int AFocus)
{
    setWindowTitle(PrgTitle);
    LabelTitle->setText(QStringLiteral("<b>") + ATitle + QStringLiteral("</b>"));
    Memo->setText(AMessage);
    for (QWidget *w : std::initializer_list<QWidget *>{btn1, btn2, btn3, ImageQuestion, ImageInfo, ImageWarning,
                                                       ImageError, ImageHint})
        w->hide();
    cbDimentica->setChecked(false);
    cbDimentica->hide();
    m_focused = nullptr;

    switch (AType) {
    case mkInfo:
    case mkInfoDontShow:
    case mkError:
    case mkWarning:
    case mkHintDontShow:
        (AType == mkError ? ImageError : AType == mkWarning ? ImageWarning : AType == mkHintDontShow ? ImageHint : ImageInfo)->show();
        SetButton(btn1, 7, mrOk);
        if (AType == mkInfoDontShow || AType == mkHintDontShow) {
            cbDimentica->setText(UIText[AType == mkInfoDontShow ? 263 : 262]);
            cbDimentica->show();
        }
        m_focused = btn1;
        break;
    case mkYesNo:
        ImageQuestion->show();
        SetButton(btn1, 8, mrNo);
        SetButton(btn2, 9, mrYes);
        m_focused = AFocus == mfYes ? btn2 : btn1;
        break;
    case mkYesNoCancel:
        ImageQuestion->show();
        SetButton(btn1, 8, mrNo);
        SetButton(btn2, 9, mrYes);
        SetButton(btn3, 10, mrCancel);
        m_focused = AFocus == mfYes ? btn2 : AFocus == mfNo ? btn1 : btn3;
        break;
    default:
        return false;
    }
    for (QPushButton *b : {btn1, btn2, btn3})
        b->setDefault(b == m_focused);
    return true;
}

int TfrmQNMessage::AnswerFor(int AType, int modalResult, bool ticked)
{
    switch (AType) {
    case mkInfoDontShow:
    case mkHintDontShow:
        if (modalResult == mrOk)
            return ticked ? ansYes : ansNo;
        return ansOk;
    case mkYesNo:
        return modalResult == mrYes ? ansYes : modalResult == mrNo ? ansNo : ansOk;
    case mkYesNoCancel:
        return modalResult == mrCancel ? ansCancel
            : modalResult == mrYes     ? ansYes
            : modalResult == mrNo      ? ansNo
                                       : ansOk;
    default:
        return ansOk;
    }
}

int TfrmQNMessage::EscapeResult() const
{
    int result = mrNone;
    for (const QPushButton *b : {btn1, btn2, btn3}) {
        if (b->isHidden())
            continue;
        const int r = b->property("modalResult").toInt();
        if (r == mrCancel || (r == mrNo && result != mrCancel))
            result = r;
    }
    return result;
}

void TfrmQNMessage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_focused)
        m_focused->setFocus(Qt::OtherFocusReason);
}

void TfrmQNMessage::keyPressEvent(QKeyEvent *event)
{
    // Escape gives the safe answer: Cancel where the box has it, else No; a box
    // with OK alone is closed without its tick counting. Return presses the
    // focused button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        done(EscapeResult());
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_focused) {
        m_focused->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
