#pragma once

#include <QDialog>

#include <array>

class ColorCircle;
class ColorPanel;
class QLabel;
class QLineEdit;
class QPushButton;

// The colour dialog that a preference circle opens: nine preset colours, a colour
// panel with opacity, the colour's code and the preference's default colour. The
// caller sets ColorPanel and ColorDefault before showing it modally; the result is
// Accepted exactly when btnOk ended it, and ColorPanel then holds the chosen colour.
class TfrmColorDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmColorDlg(QWidget *parent = nullptr);
    ~TfrmColorDlg() override;

    void ApplyInterfaceLanguage();

    // Handlers.
    void ColorPanelChange();
    void CircleClick(int preset); // Circle1Click to Circle9Click
    void EditColorCodeKeyDown(); // the Enter key in EditColorCode
    void btnOkClick();
    void btnDefaultClick();
    void ColorDefaultClick();

    QWidget *PanelTop = nullptr;
    QLabel *LabelTitle = nullptr;
    QLabel *ImageLogo = nullptr;
    QWidget *Rectangle1 = nullptr;
    std::array<ColorCircle *, 10> Circle {}; // 1..9
    ::ColorPanel *ColorPanel = nullptr;
    QWidget *Rectangle2 = nullptr;
    QLabel *ColorBox1 = nullptr;
    QLineEdit *EditColorCode = nullptr;
    QLineEdit *EditColorCodeInteger = nullptr;
    QWidget *PanelBottom = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnDefault = nullptr;
    ColorCircle *ColorDefault = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowSwatch(quint32 argb);
};

extern TfrmColorDlg *frmColorDlg;
