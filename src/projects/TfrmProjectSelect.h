#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TfrmProject;

// The database selection dialog: one database entry of a project, that is a workbook,
// one of its sheets, the unique-code column, an optional grouping column and any
// number of image columns, the columns chosen by their titles (the texts of the
// sheet's first row). It reads workbooks through the project form's XlsTemp and
// refuses a sheet that the project form's list already holds, or whose titles cannot
// all be told apart in a link tag.
//
// Created for one add or edit command of the project form's data-file list, which
// fills it, shows it modally and reads the result from its controls.
class TfrmProjectSelect : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmProjectSelect(TfrmProject &project, QWidget *parent = nullptr);
    ~TfrmProjectSelect() override;

    void ApplyInterfaceLanguage();

    // Empties the workbook path, the image-field text and every list.
    void ClearSelection();
    // Refills the unique-code, grouping and field lists from the titles, with no
    // entry selected: blank titles are left out, the grouping list starts with the
    // Ignore entry and the field list marks the titles named in EditImageField.
    void FillFieldLists(const QStringList &titles);
    // The titles of the active sheet of XlsTemp: the displayed texts of row 1.
    QStringList SheetTitles() const;

    // The result: the selected entries, empty when none is selected.
    QString SelectedSheet() const;
    QString SelectedUniqueCode() const;
    QString SelectedGrouping() const;

    // While false, the change events of the three selection lists do nothing.
    bool IsPossibleRefresh = true;

    QLabel *LabelLoading = nullptr;
    QLabel *ImageDataFile = nullptr;
    QLabel *LabelDataFile = nullptr;
    QLineEdit *EditFileDati = nullptr;
    QPushButton *btnSfogliaSheet = nullptr;
    QLabel *ImageActiveSheet = nullptr;
    QLabel *LabelActiveSheet = nullptr;
    QComboBox *cbFoglioAttivo = nullptr;
    QLabel *ImageUniqueCode = nullptr;
    QLabel *LabelFieldUniqueCode = nullptr;
    QComboBox *cbCampoCodiceUnivoco = nullptr;
    QFrame *CircleHelp = nullptr;
    QLabel *LabelHelp = nullptr;
    QLabel *LabelRaggr = nullptr;
    QComboBox *cbRaggruppamento = nullptr;
    QLabel *LabelImageFields = nullptr;
    QListWidget *ListBoxField = nullptr;
    QLabel *LabelImageFieldsSelected = nullptr;
    QLineEdit *EditImageField = nullptr;
    QPushButton *btnSalva = nullptr;
    QPushButton *btnUscita = nullptr;

public Q_SLOTS:
    void btnSfogliaSheetClick();
    void cbFoglioAttivoChange();
    void cbCampoCodiceUnivocoChange();
    void cbRaggruppamentoChange();
    void ListBoxFieldDblClick();

protected:
    void showEvent(QShowEvent *event) override;

public:
    void done(int result) override;

private:
    void buildControls();
    void FormCreate();
    void FormClose();
    void setLoading(bool shown);
    bool isAlreadyListed() const;
    bool titlesRefused(const QStringList &titles);
    QStringList fieldEntries() const;

    TfrmProject &m_project;
    bool m_closed = false;
};
