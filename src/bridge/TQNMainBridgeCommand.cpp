// The command file "DataIn.xml": the items of the grid selection, or of the link
// tags read back from the layout program, with their types, tags and values.
#include "TQNMain.h"

#include "BridgeFiles.h"
#include "CommandFile.h"
#include "Language.h"
#include "LargePageAllocator.h"
#include "LinkTag.h"
#include "QNMessage.h"
#include "MessageList.h"
#include "MessageListModel.h"
#include "ProgramText.h"
#include "SheetGrid.h"
#include "SheetTexts.h"
#include "TfrmProject.h"
#include "Universal.h"
#include "Vars.h"
#include "ShownText.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>

#include <chrono>
#include <future>
#include <stdexcept>

void TQNMain::KeepResponsive()
{
    // Every 20 ms at most: often enough for the window to repaint smoothly, seldom
    // enough that a column of 100,000 cells is not held up by the message loop.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    const qint64 now = clock.elapsed();
    if (now - m_lastEvents < 20)
        return;
    m_lastEvents = now;
    QCoreApplication::processEvents();
}

void TQNMain::SaveCommandFile(QString *error)
{
    // A long command file takes a while to encode and write: that happens beside
    // the interface thread, which keeps the window painting meanwhile. The lines
    // are not touched until the save has ended.
    const QString path = WorkPath + BridgeFiles::dataInName();
    const QStringList lines = ListCommand;
    // The lines' text stays alive with the task, whatever runs meanwhile.
    auto saving = std::async(std::launch::async, [path, lines, hold = m_lineStore.hold()]() {
        QString e;
        CommandFile::save(path, lines, &e);
        return e;
    });
    while (saving.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        QCoreApplication::processEvents();
    *error = saving.get();
}

bool TQNMain::Command_Insert()
{
    return Command(CommandFile::Insert, 2);
}

bool TQNMain::Command_UpdateSelection()
{
    return Command(CommandFile::UpdateSelection, 2);
}

bool TQNMain::Command_Delete()
{
    return Command(CommandFile::DeleteSelection, 2);
}

bool TQNMain::Command_DeleteAllInDesignTags()
{
    return Command(CommandFile::DeleteAllTags, 2);
}

bool TQNMain::Command(int Mode, int Kind)
{
    QCoreApplication::processEvents();
    if (General_ActiveUniqueCodeX == -1)
        QNMessage(UIText[255], UIText[367] + ShownText::Html(ClipForMessage(General_ActiveUniqueCode)) + UIText[368], mkInfo,
                  mfCancel);
    QString kindWord = QStringLiteral("text");
    if (Kind == 1)
        kindWord = QStringLiteral("media");
    else if (Kind == 2)
        kindWord = QStringLiteral("element");
    LabelStatus->setText(UIText[286]);
    LabelStatus->setToolTip(QString());
    QCoreApplication::processEvents();
    m_itemTypes.clear();
    m_tagColumnParts.clear();
    m_refused.clear();
    m_sendChecks.clear();
    if (m_messagesOfRefusals && Mode != CommandFile::ShowReadBack) {
        // What the last command could not send no longer stands.
        ListBoxMessaggi->clear();
        LabelMessagesStatus->clear();
        m_messagesOfRefusals = false;
    }
    m_tagMethod = frmProject ? frmProject->RitornaTAG() : QString();
    // The window answers while a long command file is made: a sheet clicked meanwhile
    // must not lend its name to the rest of the tags.
    m_tagSheet = General_ActiveSheet;

    if (Mode == CommandFile::ShowReadBack) {
        PerformSelection(General_ActiveGrid, Mode, kindWord, EditSelItem->text(), General_ActiveUniqueCode,
                         General_ActiveUniqueCodeX);
        return true;
    }
    QString error;
    try {
        ListCommand.clear();
        m_lineStore.clear();
        CommandFile::addHeader(ListCommand, Mode);
        if (Mode != CommandFile::DeleteAllTags && Mode != CommandFile::ReadAllTags
            && Mode != CommandFile::ReadTagsFromSelection)
            PerformSelection(General_ActiveGrid, Mode, kindWord, EditSelItem->text(), General_ActiveUniqueCode,
                             General_ActiveUniqueCodeX);
        // The cells that cannot go are told before anything is sent.
        if (CommandFile::isSelectionMode(Mode) && !m_refused.empty()
            && !ReportRefusedItems(ItemCount + int(m_refused.size())))
            return false;
        CommandFile::addFooter(ListCommand);
        QCoreApplication::processEvents();
        SaveCommandFile(&error);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!error.isEmpty()) {
        // The earlier command file stays as it was; the box says why.
        ReportNotWritten(287, error);
        return false;
    }
    QCoreApplication::processEvents();
    return true;
}

void TQNMain::PerformSelection(int Grid, int Mode, const QString &ItemKind, const QString &Selection,
                               const QString &UniqueCode, int UniqueCodeX)
{
    m_uniqueCode = UniqueCode;
    m_uniqueCodeX = UniqueCodeX;
    if (Mode == CommandFile::DeleteReadBack || Mode == CommandFile::UpdateReadBack
        || Mode == CommandFile::ShowReadBack) {
        PerformReadBack(Grid, Mode);
        return;
    }
    if (Selection.isEmpty())
        return;
    int kind = 0, C1 = 0, C2 = 0, R1 = 0, R2 = 0;
    DecodeCoord(Selection, kind, C1, C2, R1, R2); // throws on a number that does not read
    SheetGrid *G = this->Grid(Grid);
    if (!G || kind == 0)
        return;
    G->setFocus();
    const int rows = G->RowCount();
    const int columns = G->ColumnCount();
    // Room for the lines of every item (five each, seven in a rectangle) up front, so a long
    // column is not copied over and over as the list grows; bounded by the
    // grid's own size, whatever the bounds say.
    qint64 items = 0;
    switch (kind) {
    case 1: items = 1; break;
    case 2: items = rows; break;
    case 3: items = columns; break;
    case 4: items = qint64(std::max(0, C2 - C1 + 1)) * rows; break;
    case 5: items = qint64(std::max(0, R2 - R1 + 1)) * columns; break;
    case 6: items = qint64(std::max(0, C2 - C1 + 1)) * std::max(0, R2 - R1 + 1); break;
    default: break;
    }
    items = std::min<qint64>(items, qint64(rows) * columns + 1);
    ListCommand.reserve(ListCommand.size() + qsizetype(items) * (kind == 6 ? 7 : 5) + 1);
    LargePageAllocator<char>::advise(ListCommand.data() + ListCommand.size(),
                                     size_t(ListCommand.capacity() - ListCommand.size()) * sizeof(QString));
    m_itemType = ReturnItemType(ItemKind, Grid, C1 - 1);
    // ItemCount counts the items written; a cell that cannot go is listed instead.
    auto item = [&](int col, int row, bool rectangle) {
        m_itemType = ReturnItemType(ItemKind, Grid, col);
        if (AddSelectionItem(Grid, Mode, col, row, rectangle, C1, R1))
            ++ItemCount;
    };
    switch (kind) {
    case 1:
        SelectTheCell(C1 - 1, R1 - 1);
        ItemCount = 0;
        item(C1 - 1, R1 - 1, false);
        break;
    case 2:
        SelectTheColumn(C1 - 1);
        ItemCount = 0;
        for (int r = 0; r < rows; ++r)
            item(C1 - 1, r, false);
        break;
    case 3:
        SelectTheRow(R1 - 1);
        ItemCount = 0;
        for (int c = 0; c < columns; ++c)
            item(c, R1 - 1, false);
        break;
    case 4:
        SelectTheColumn(C1 - 1);
        ItemCount = 0;
        for (int c = C1 - 1; c <= C2 - 1; ++c) {
            for (int r = 0; r < rows; ++r)
                item(c, r, false);
        }
        break;
    case 5:
        SelectTheRow(R1 - 1);
        ItemCount = 0;
        for (int r = R1 - 1; r <= R2 - 1; ++r) {
            for (int c = 0; c < columns; ++c)
                item(c, r, false);
        }
        break;
    case 6: {
        SelectTheRange(C1 - 1, R1 - 1, C2 - 1, R2 - 1);
        ItemCount = 0;
        PBMain->setMinimum(0);
        PBMain->setMaximum(std::max(1, R2 - R1 - 1)); // 0 would show the busy animation
        PBMain->setValue(0);
        int k = 0;
        for (int r = R1 - 1; r <= R2 - 1; ++r) {
            for (int c = C1 - 1; c <= C2 - 1; ++c)
                item(c, r, true);
            ++k;
            PBMain->setValue(std::max(0, k - 2));
        }
        PBMain->setValue(0);
        break;
    }
    default:
        break;
    }
}

bool TQNMain::AddSelectionItem(int Grid, int Mode, int ACol, int ARow, bool rectangle, int C1, int R1)
{
    if (std::optional<QString> refusal = ItemRefusal(Grid, Mode, ACol, ARow)) {
        m_refused.push_back({std::move(*refusal), Grid, ACol, ARow});
        KeepResponsive();
        return false;
    }
    CommandFile::openItem(ListCommand);
    if (Mode == CommandFile::DeleteSelection) {
        WriteItemTag(Grid, ACol, ARow);
    } else {
        if (rectangle)
            CommandFile::addRectangle(ListCommand, ACol - C1 + 2, ARow - R1 + 2);
        WriteItemType(m_itemType);
        WriteItemTag(Grid, ACol, ARow);
        WriteItemValue(Grid, ACol, ARow);
    }
    CommandFile::closeItem(ListCommand);
    KeepResponsive();
    return true;
}

SendCheck &TQNMain::SendCheckFor(int Grid, int codeColumn)
{
    auto &check = m_sendChecks[std::make_pair(Grid, codeColumn)];
    if (!check) {
        static const SheetTexts noSheet(0, 0);
        const SheetGrid *G = this->Grid(Grid);
        // A tag read back is never matched against the title row of grid slot 1.
        check = std::make_unique<SendCheck>(G ? G->Texts() : noSheet, TagMethodFromKey(m_tagMethod),
                                            codeColumn, Grid == 1 ? 1 : 0);
    }
    return *check;
}

std::optional<QString> TQNMain::ItemRefusal(int Grid, int Mode, int ACol, int ARow)
{
    const SheetGrid *G = this->Grid(Grid);
    if (!G)
        return std::nullopt;
    // Rows are told apart by what the look-up of an update reads back, so the
    // selection's own grid is indexed as that look-up searches it.
    SendCheck &check = SendCheckFor(Grid, m_uniqueCodeX);
    if (std::optional<QString> refusal = check.tagRefusal(ACol, ARow))
        return refusal;
    if (Mode == CommandFile::DeleteSelection || m_itemType != QLatin1String("media"))
        return std::nullopt;
    return check.pictureRefusal(ACol, ARow, ImageFilePath(G->Texts().textString(ARow, ACol)));
}

bool TQNMain::ReportRefusedItems(int selected)
{
    const int refused = int(m_refused.size());
    ListBoxMessaggi->clear();
    LastRowSelected = 0;
    std::vector<MessageListModel::Duplicate> lines;
    lines.reserve(m_refused.size());
    for (RefusedItem &r : m_refused)
        lines.push_back({std::move(r.line), r.grid, r.col, r.row});
    m_refused.clear();
    ListBoxMessaggi->Model()->appendDuplicates(std::move(lines));
    m_messagesOfRefusals = true;
    // Shown with the box that follows, which lets the window paint.
    PanelEngine->show();
    TabControlEngine->setCurrentWidget(TabItemMessaggi);
    const int others = selected - refused;
    auto nothingSent = [&]() {
        const QString text = ProgramText(ProgramTextId::ItemsNothingSent, refused, selected);
        LabelMessagesStatus->setText(text);
        LabelStatus->setText(text);
        LabelStatus->setToolTip(QString());
        return false;
    };
    if (others <= 0) {
        QNMessage(UIText[251], QStringLiteral("<br><br>") + ProgramText(ProgramTextId::ItemsRefusedAll, selected),
                  mkWarning, mfCancel);
        return nothingSent();
    }
    const int answer = QNMessage(UIText[256],
                                 QStringLiteral("<br><br>")
                                     + ProgramText(ProgramTextId::ItemsRefusedAsk, refused, selected, others),
                                 mkYesNo, mfYes);
    if (answer != ansYes)
        return nothingSent();
    LabelMessagesStatus->setText(ProgramText(ProgramTextId::ItemsRefusedStatus, refused, selected));
    return true;
}

void TQNMain::ListRefusedItem(const QString &line, int Grid, int ACol, int ARow)
{
    ListBoxMessaggi->Model()->appendDuplicates({{line, Grid, ACol, ARow}});
    ++m_refusedReadBack;
}

QString TQNMain::ReturnItemType(const QString &ItemKind, int Grid, int ACol)
{
    if (ItemKind != QLatin1String("element"))
        return ItemKind;
    // The type depends on the grid and column alone; it is looked up once per
    // command for each column met.
    const auto key = std::make_pair(Grid, ACol);
    const auto known = m_itemTypes.find(key);
    if (known != m_itemTypes.end())
        return known->second;
    QString cu, ragg, images;
    if (frmProject)
        frmProject->CampiDB(RitornaDBFileName(Grid), RitornaSheetName(Grid), cu, ragg, images);
    const QString type = IsImageField(ACol, Grid, images) ? QStringLiteral("media") : QStringLiteral("text");
    m_itemTypes.emplace(key, type);
    return type;
}

void TQNMain::WriteItemType(const QString &ItemType)
{
    // Every item of a long selection repeats one or two type lines: each is made
    // once and then shared.
    if (ItemType != m_typeLineOf || m_typeLine.isEmpty()) {
        QStringList line;
        CommandFile::addType(line, ItemType);
        m_typeLineOf = ItemType;
        m_typeLine = line.constFirst();
    }
    ListCommand.append(m_typeLine);
}

void TQNMain::WriteItemTag(int Grid, int ACol, int ARow)
{
    const TagMethod method = TagMethodFromKey(m_tagMethod);
    const SheetGrid *G = this->Grid(Grid);
    if (method == TagMethod::None || !G)
        return;
    const SheetTexts &texts = G->Texts();
    if (method != TagMethod::CR && method != TagMethod::CREF) {
        CommandFile::addTag(ListCommand,
                            ReturnItemTag(texts, ACol, ARow, m_tagSheet, m_uniqueCode, m_uniqueCodeX, method),
                            &m_lineStore);
        return;
    }
    // A column's rows share the tag up to the unique code: that part is made once
    // per command, and each tag is put together in one reused buffer.
    const auto key = std::make_pair(Grid, ACol);
    auto part = m_tagColumnParts.find(key);
    if (part == m_tagColumnParts.end())
        part = m_tagColumnParts.emplace(key, ItemTagColumnPart(texts, ACol, m_tagSheet, m_uniqueCode, method))
                   .first;
    m_tagBuffer.resize(0);
    m_tagBuffer.append(part->second);
    if (m_uniqueCodeX >= 0)
        AppendValidChars(m_tagBuffer, texts.text(ARow, m_uniqueCodeX));
    CommandFile::addTag(ListCommand, m_tagBuffer, &m_lineStore);
}

void TQNMain::WriteItemValue(int Grid, int ACol, int ARow)
{
    const SheetGrid *G = this->Grid(Grid);
    if (m_itemType != QLatin1String("media")) {
        CommandFile::addValue(ListCommand, G ? G->Texts().text(ARow, ACol) : QStringView(), &m_lineStore);
        return;
    }
    const QString v = G ? G->Texts().textString(ARow, ACol) : QString();
    const QString path = ImageFilePath(v);
    if (!path.isEmpty() && QFileInfo::exists(path))
        CommandFile::addValue(ListCommand, path);
}
