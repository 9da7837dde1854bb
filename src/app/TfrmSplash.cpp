#include "TfrmSplash.h"

#include "Clock.h"
#include "Language.h"
#include "ProgramText.h"
#include "Scramble.h"
#include "Shell.h"
#include "TQNMain.h"
#include "TestHooks.h"
#include "Vars.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>

TfrmSplash *frmSplash = nullptr;

namespace {
// The maker's web page, scrambled.
constexpr qint32 kMakerPageKey = 29;
constexpr char kMakerPage[] = "134147148145149093083084157158159087153157162146154093153165";
} // namespace

TfrmSplash::TfrmSplash(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(564, 358);
    setModal(true);
    setStyleSheet(QStringLiteral("QDialog#frmSplash { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                                 "stop:0 #0d47a1, stop:1 #00838f); }"));
    ImageLogo = new QLabel(this);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    ImageLogo->setGeometry(16, 16, 32, 32);
    ImageLogo->setPixmap(QIcon(QStringLiteral(":/icons/quindro.svg")).pixmap(32, 32));
    auto label = [this](const char *name, int y, int size, const char *color) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(56, y, 490, size + 16);
        QFont f = l->font();
        f.setPointSize(size);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(color)));
        return l;
    };
    LabelQuindro = label("LabelQuindro", 16, 20, "white");
    LabelVers = label("LabelVers", 56, 14, "white");
    LabelStatus = label("LabelStatus", 270, 14, "lightgrey");
    LabelOrvel = label("LabelOrvel", 310, 14, "white");
    LabelQuindro->installEventFilter(this);
    TimerSplash.setInterval(3000);
    TimerSplash.setSingleShot(false);
    connect(&TimerSplash, &QTimer::timeout, this, &TfrmSplash::TimerSplashTimer);

    // FormCreate
    setWindowTitle(PrgTitle);
    LabelQuindro->setText(PrgTitle);
    IsSplash = false;
    LabelVers->setText(PrgVersionText);
    LabelOrvel->setText(ProgramText(ProgramTextId::SplashNotice));
    QCoreApplication::processEvents();
    frmSplash = this;
}

TfrmSplash::~TfrmSplash()
{
    if (frmSplash == this)
        frmSplash = nullptr;
}

void TfrmSplash::ShowModal()
{
    if (IsSplash)
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    else
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    TestHooks::DialogAnswer answer;
    if (!IsSplash && TestHooks::takeDialog(&answer)) {
        // A test looks at the About window without waiting for a user to close it.
        showEvent(nullptr);
        return;
    }
    exec();
}

void TfrmSplash::showEvent(QShowEvent *event)
{
    if (event)
        QDialog::showEvent(event);
    LabelStatus->clear();
    // The notice follows the interface's language, chosen after the window was made.
    LabelOrvel->setText(ProgramText(ProgramTextId::SplashNotice));
    if (IsSplash) {
        LabelStatus->setText(UIText[0]);
        if (SetInDesign)
            SetInDesign();
        LabelStatus->setText(UIText[1]);
    }
    if (IsSplash)
        TimerSplash.start(Clock::scaled(3000));
    else
        TimerSplash.stop();
    const Qt::CursorShape cursor = IsSplash ? Qt::ArrowCursor : Qt::PointingHandCursor;
    for (QLabel *l : {LabelQuindro, LabelOrvel}) {
        l->setAttribute(Qt::WA_TransparentForMouseEvents, IsSplash);
        l->setCursor(cursor);
    }
}

void TfrmSplash::reject()
{
    if (IsSplash)
        return;
    QDialog::reject();
}

void TfrmSplash::closeEvent(QCloseEvent *event)
{
    if (IsSplash) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool TfrmSplash::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LabelQuindro && event->type() == QEvent::MouseButtonRelease && !IsSplash) {
        const QString page = Descramble(kMakerPageKey, QLatin1String(kMakerPage));
        // A desktop with no browser is told so, with the address.
        if (const Shell::HandOver result = Shell::open(page); !result.done() && QNMain)
            QNMain->ShowHandOverFailure(result, page, false);
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSplash::TimerSplashTimer()
{
    TimerSplash.stop();
    LabelStatus->setText(UIText[2]);
    QCoreApplication::processEvents();
    if (QNMain)
        QNMain->SystemDelay(3000);
    else
        Clock::sleep(3000);
    done(QDialog::Rejected);
}
