#pragma once

#include <QDialog>

#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the password of a workbook that is protected against reading. Created
// for one request and destroyed after it. Its title and prompt are fixed Italian
// texts; its two keys speak the interface language, as every other key does. Return
// closes it with OK, Escape with Cancel.
//
// A test answers it through TestHooks::queueDialog: exec() then returns at once,
// accepted or not, with the queued text as the typed password.
class TPasswordDialog : public QDialog
{
    Q_OBJECT
public:
    // Longest name shown whole; a longer one keeps its first ShownHead and last
    // ShownTail characters around " ... ".
    static constexpr int ShownWhole = 60;
    static constexpr int ShownHead = 10;
    static constexpr int ShownTail = 46;

    explicit TPasswordDialog(QWidget *owner = nullptr);
    ~TPasswordDialog() override;

    // Shows the name of the file being opened, shortened when long.
    void SetFileName(const QString &fileName);
    // The text as typed, blanks included.
    QString Password() const;

    // The name as SetFileName shows it.
    static QString ShortenedFileName(const QString &fileName);

    int exec() override;

    // Declared parents first: each is destroyed after the controls it holds.
    std::unique_ptr<QFrame> PanelTop;
    std::unique_ptr<QFrame> Rectangle1;
    std::unique_ptr<QFrame> PanelBottom;
    std::unique_ptr<QLabel> LabelTitle;
    std::unique_ptr<QLabel> ImageLogo;
    std::unique_ptr<QLabel> Label1;
    std::unique_ptr<QLineEdit> edPassword;
    std::unique_ptr<QLabel> lblFileName;
    std::unique_ptr<QPushButton> Button1;
    std::unique_ptr<QPushButton> Button2;
};
