#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

// The search form: created at start-up and kept in the interface language, it
// mirrors the search tab of the main window's lower panel. The program never
// shows it and it runs no search of its own: searching happens on the lower panel.
class TfrmSearch : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSearch(QWidget *parent = nullptr);
    ~TfrmSearch() override;

    void ApplyInterfaceLanguage();

    QLabel *LabelTitle = nullptr;
    QLabel *LabelFind = nullptr;
    QLineEdit *EditStringaRicerca = nullptr;
    QPushButton *btnFindNext = nullptr;
    QCheckBox *cbCaseSensitive = nullptr;
    QCheckBox *cbRicercaEsatta = nullptr;
    QRadioButton *rbGrigliaSelezionata = nullptr;
    QRadioButton *rbGriglieDelFoglio = nullptr;
    QRadioButton *rbTutteLeGriglie = nullptr;
    QTableWidget *SGResult = nullptr;
    QLabel *LRes = nullptr;
    QPushButton *btnUscita = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void btnUscitaClick();
};

extern TfrmSearch *frmSearch;
