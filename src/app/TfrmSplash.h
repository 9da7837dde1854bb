#pragma once

#include <QDialog>
#include <QTimer>

#include <functional>

class QLabel;

// The splash window at start-up and the About window from the application menu.
class TfrmSplash : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSplash(QWidget *parent = nullptr);
    ~TfrmSplash() override;

    // Shows the window modally in the mode IsSplash selects.
    void ShowModal();

    bool IsSplash = false;
    // The InDesign detection run while the splash is shown.
    std::function<void()> SetInDesign;

    QLabel *LabelQuindro = nullptr;
    QLabel *LabelVers = nullptr;
    QLabel *LabelOrvel = nullptr;
    QLabel *LabelStatus = nullptr;
    QLabel *ImageLogo = nullptr;
    QTimer TimerSplash;

    // In splash mode the user cannot close the window (Esc included): it closes itself.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void TimerSplashTimer();
};

extern TfrmSplash *frmSplash;
