#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// The program's message box: one form, created once and reused by every message.
class TfrmQNMessage : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmQNMessage(QWidget *parent = nullptr);
    ~TfrmQNMessage() override;

    // Prepares the box for one message (caption, title, text, icon, buttons, focus).
    // Returns false when the kind shows nothing.
    bool Prepare(const QString &ATitle, const QString &AMessage, int AType, int AFocus);
    // Turns the button that ended the box into the answer for the kind.
    static int AnswerFor(int AType, int modalResult, bool ticked);
    // The modal result Escape ends the box with: Cancel where the box shows it, else
    // No, else none (the answer a box ended another way gives).
    int EscapeResult() const;
    // The button that has the keyboard focus when the box opens.
    QPushButton *FocusedButton() const { return m_focused; }

    QLabel *LabelTitle = nullptr;
    QLabel *ImageLogo = nullptr;
    QLabel *ImageInfo = nullptr;
    QLabel *ImageError = nullptr;
    QLabel *ImageHint = nullptr;
    QLabel *ImageQuestion = nullptr;
    QLabel *ImageWarning = nullptr;
    QLabel *Memo = nullptr;
    QPushButton *btn1 = nullptr;
    QPushButton *btn2 = nullptr;
    QPushButton *btn3 = nullptr;
    QCheckBox *cbDimentica = nullptr;

    // Modal results of the buttons.
    enum Result { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void SetButton(QPushButton *button, int textSlot, Result result);
    QPushButton *m_focused = nullptr;
};

extern TfrmQNMessage *frmQNMessage;
