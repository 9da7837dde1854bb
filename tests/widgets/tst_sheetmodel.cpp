/*
 * Checks SheetModel, which shows a grid of cell texts whose grid row 0 holds the column titles.
 * The titles become the horizontal header, grid rows from 1 on become model rows, and the vertical
 * header labels each row with its grid row plus one. Each test starts from a fresh model watched
 * by QAbstractItemModelTester, so any wrong signal or index fails the test. The tests cover
 * growing and shrinking the grid, writes outside it, batches that fold many changes into one
 * reset, loading a whole SheetTexts, editing and the colour provider.
 */
#include "SheetModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestSheetModel : public QObject
{
    Q_OBJECT

private:
    // Recreated by init for every test function, so no state carries over between tests.
    std::unique_ptr<SheetModel> model;
    // Watches the model through a pointer and checks it on every signal, so it has to go before
    // the model does.
    std::unique_ptr<QAbstractItemModelTester> tester;

    // A grid of rows x columns whose cells read "c<col>r<row>".
    void fill(int rows, int columns)
    {
        // Only the row count is set here. The columns come from the titles written into row 0,
        // because setCellText widens the grid when it writes past the last column, so fill(3, 2)
        // yields a 3 x 2 grid with 2 model rows.
        model->setGridRowCount(rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                model->setCellText(c, r, QStringLiteral("c%1r%2").arg(c).arg(r));
    }

private slots:
    void init()
    {
        model = std::make_unique<SheetModel>();
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void cleanup()
    {
        // The tester goes first, so it never watches a model that is being destroyed.
        tester.reset();
        model.reset();
    }

    void titlesAreTheHeader()
    {
        fill(3, 2);
        // Three grid rows less the title row leave two model rows, and the texts of row 0 appear
        // only as header data.
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->columnCount(), 2);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("c0r0"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("c1r0"));
        // Model row 0 is grid row 1 (workbook row 2).
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("c1r1"));
        QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("c0r2"));
        // Model row 0 is grid row 1 and is labelled 2. cellIndex and gridRow translate between
        // grid rows and model indexes in both directions.
        QCOMPARE(model->headerData(0, Qt::Vertical).toInt(), 2);
        QCOMPARE(model->cellIndex(1, 2), model->index(1, 1));
        QCOMPARE(SheetModel::gridRow(model->index(1, 0)), 2);
    }

    void dimensions_data()
    {
        QTest::addColumn<QList<QPoint>>("steps"); // x = rows, y = columns, applied in turn
        QTest::addColumn<int>("modelRows");
        QTest::addColumn<int>("modelColumns");
        QTest::newRow("empty") << QList<QPoint> { { 0, 0 } } << 0 << 0;
        // A title row alone gives columns but no model rows.
        QTest::newRow("titles only") << QList<QPoint> { { 1, 4 } } << 0 << 4;
        // With no rows there is no title row either, so the model shows no columns even though the
        // grid has four.
        QTest::newRow("columns without rows") << QList<QPoint> { { 0, 4 } } << 0 << 0;
        QTest::newRow("rows then columns") << QList<QPoint> { { 5, 0 }, { 5, 3 } } << 4 << 3;
        QTest::newRow("shrink rows") << QList<QPoint> { { 5, 3 }, { 2, 3 } } << 1 << 3;
        QTest::newRow("shrink columns") << QList<QPoint> { { 5, 3 }, { 5, 1 } } << 4 << 1;
        // Rows cut to zero and regrown to four give 4 - 1 = 3 model rows, and the column count of
        // 3 is kept throughout.
        QTest::newRow("to zero and back") << QList<QPoint> { { 5, 3 }, { 0, 3 }, { 4, 3 } } << 3 << 3;
        QTest::newRow("clear") << QList<QPoint> { { 5, 3 }, { 0, 3 }, { 0, 0 } } << 0 << 0;
    }

    void dimensions()
    {
        QFETCH(QList<QPoint>, steps);
        QFETCH(int, modelRows);
        QFETCH(int, modelColumns);
        for (const QPoint &step : steps) {
            // Rows are set before columns and the cells are filled after both, so every write
            // lands inside the grid of that step.
            model->setGridRowCount(step.x());
            model->setGridColumnCount(step.y());
            for (int r = 0; r < step.x(); ++r)
                for (int c = 0; c < step.y(); ++c)
                    model->setCellText(c, r, QStringLiteral("x"));
        }
        QCOMPARE(model->rowCount(), modelRows);
        QCOMPARE(model->columnCount(), modelColumns);
        // The grid counts report the last step as given, including the title row that the model
        // counts leave out.
        QCOMPARE(model->gridRowCount(), steps.last().x());
        QCOMPARE(model->gridColumnCount(), steps.last().y());
    }

    void cellsKeepTheirTextsWhenTheGridChanges()
    {
        fill(4, 3);
        model->setGridColumnCount(5);
        model->setGridRowCount(6);
        QCOMPARE(model->cellText(2, 3), QStringLiteral("c2r3"));
        // A column added by growing the grid starts empty.
        QCOMPARE(model->cellText(4, 3), QString());
        model->setGridColumnCount(2);
        model->setGridColumnCount(3);
        // A column that was dropped comes back empty.
        QCOMPARE(model->cellText(2, 3), QString());
        QCOMPARE(model->cellText(1, 3), QStringLiteral("c1r3"));
    }

    void settingBeyondTheLastColumnAddsColumns()
    {
        model->setGridRowCount(3);
        QSignalSpy inserted(model.get(), &QAbstractItemModel::columnsInserted);
        QSignalSpy header(model.get(), &QAbstractItemModel::headerDataChanged);
        // With three rows and no columns, a title at column 4 adds columns 0 to 4 in one insertion
        // and one header change. The columns skipped over get empty titles.
        model->setCellText(4, 0, QStringLiteral("Price"));
        QCOMPARE(model->gridColumnCount(), 5);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(header.count(), 1);
        QCOMPARE(model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Price"));
        QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QString());
    }

    void outsideTheGrid_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        // Row 3 is past a 3-row grid. Writes out of range must neither grow the grid nor store
        // anything.
        QTest::newRow("row below") << 0 << 3;
        QTest::newRow("negative row") << 0 << -1;
        QTest::newRow("negative column") << -1 << 1;
    }

    void outsideTheGrid()
    {
        QFETCH(int, col);
        QFETCH(int, row);
        fill(3, 2);
        model->setCellText(col, row, QStringLiteral("lost"));
        QCOMPARE(model->gridRowCount(), 3);
        QCOMPARE(model->gridColumnCount(), 2);
        QCOMPARE(model->cellText(col, row), QString());
        // Model index (5, 5) is past a 2 x 2 model, so it is invalid and carries no data.
        QVERIFY(!model->data(model->index(5, 5)).isValid());
        QVERIFY(!model->headerData(7, Qt::Horizontal).isValid());
    }

    void batchAnnouncesOneReset()
    {
        fill(2, 2);
        QSignalSpy aboutToReset(model.get(), &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy header(model.get(), &QAbstractItemModel::headerDataChanged);
        QSignalSpy rows(model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy columns(model.get(), &QAbstractItemModel::columnsInserted);

        model->beginBatch();
        // Batches nest, and only the outermost endBatch publishes the result.
        model->beginBatch(); // nested
        model->setGridRowCount(0);
        model->setGridColumnCount(0);
        model->setGridRowCount(50);
        // Titles one at a time, each adding its column, then every cell.
        for (int c = 0; c < 37; ++c)
            model->setCellText(c, 0, QStringLiteral("T%1").arg(c));
        for (int r = 1; r < 50; ++r)
            for (int c = 0; c < 37; ++c)
                model->setCellText(c, r, QString::number(r * 100 + c));
        // With editing off, setData is refused, and nothing it does shows in the signal counts.
        QVERIFY(!model->setData(model->index(0, 0), QStringLiteral("x")));
        model->endBatch();
        // The inner endBatch leaves the reset pending.
        QCOMPARE(reset.count(), 0);
        model->endBatch();

        // All the row, column, title and cell changes reach views as one reset pair and no finer
        // signal.
        QCOMPARE(aboutToReset.count(), 1);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(header.count(), 0);
        QCOMPARE(rows.count(), 0);
        QCOMPARE(columns.count(), 0);
        QCOMPARE(model->rowCount(), 49);
        QCOMPARE(model->columnCount(), 37);
        // The store holds exactly the grid's columns again.
        QCOMPARE(model->texts().columnCount(), 37);
        QCOMPARE(model->headerData(36, Qt::Horizontal).toString(), QStringLiteral("T36"));
        // Grid row 49, column 36 holds 49 * 100 + 36 = 4936.
        QCOMPARE(model->cellText(36, 49), QStringLiteral("4936"));
        QCOMPARE(model->cellText(0, 1), QStringLiteral("100"));
        model->endBatch(); // unmatched: ignored
        QCOMPARE(reset.count(), 1);
    }

    void batchDropsRowsCutOffOnTheWay()
    {
        model->beginBatch();
        model->setGridRowCount(5);
        // The title at column 2 widens the grid to three columns while the batch is still open.
        model->setCellText(2, 0, u"T");
        // Reads inside a batch see the state so far.
        QCOMPARE(model->cellText(2, 4), QString());
        model->setCellText(1, 4, u"x");
        QCOMPARE(model->cellText(1, 4), QStringLiteral("x"));
        model->setGridRowCount(3); // row 4 goes
        model->setGridRowCount(6);
        model->endBatch();
        QCOMPARE(model->gridRowCount(), 6);
        QCOMPARE(model->gridColumnCount(), 3);
        QCOMPARE(model->texts().rowCount(), 6);
        QCOMPARE(model->texts().columnCount(), 3);
        // The text of row 4 was dropped when the grid shrank to three rows, so growing the grid
        // again does not bring it back, even though no signal went out in between.
        QCOMPARE(model->cellText(1, 4), QString());
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("T"));
    }

    void loadTextsTakesTheWholeSheet()
    {
        fill(2, 2);
        // SheetTexts takes the row first, unlike setCellText. (4, 3) is four rows by three
        // columns, and setText(0, 2, ...) sets the title of column 2.
        SheetTexts texts(4, 3);
        texts.setText(0, 2, u"Code");
        texts.setText(3, 1, u"last");
        QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        // Replaces both sizes and all texts with a single reset and no dataChanged.
        model->loadTexts(std::move(texts));
        QCOMPARE(reset.count(), 1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(model->gridRowCount(), 4);
        QCOMPARE(model->gridColumnCount(), 3);
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Code"));
        // Grid row 3, column 1 is model index (2, 1).
        QCOMPARE(model->index(2, 1).data().toString(), QStringLiteral("last"));
    }

    void clearingDropsTheCharacters()
    {
        model->setGridRowCount(200);
        const QString big(500, u'x');
        for (int r = 0; r < 200; ++r)
            model->setCellText(0, r, big);
        // 200 texts of 500 UTF-16 characters at 2 bytes each make at least 200,000 bytes.
        QVERIFY(model->texts().memoryBytes() >= 200 * 500 * 2);
        model->setGridRowCount(0);
        model->setGridColumnCount(0);
        // Shrinking to 0 x 0 must release the storage, not just empty the cells.
        QVERIFY(model->texts().memoryBytes() < 1000);
    }

    void editsAreReported()
    {
        fill(3, 2);
        // Cells are read-only until setEditable(true).
        QVERIFY(!(model->flags(model->index(1, 1)) & Qt::ItemIsEditable));
        model->setEditable(true);
        QVERIFY(model->flags(model->index(1, 1)) & Qt::ItemIsEditable);
        QSignalSpy edited(model.get(), &SheetModel::cellEdited);
        // setData with the default edit role stores the text and emits cellEdited with the column,
        // grid row, old text and new text. Model index (1, 1) is grid cell (1, 2), so the old text
        // is c1r2.
        QVERIFY(model->setData(model->index(1, 1), QStringLiteral("new")));
        QCOMPARE(edited.count(), 1);
        const QList<QVariant> args = edited.takeFirst();
        QCOMPARE(args.at(0).toInt(), 1);
        QCOMPARE(args.at(1).toInt(), 2);
        QCOMPARE(args.at(2).toString(), QStringLiteral("c1r2"));
        QCOMPARE(args.at(3).toString(), QStringLiteral("new"));
        QCOMPARE(model->cellText(1, 2), QStringLiteral("new"));
        // Only the edit role is accepted, and an index past the model is refused. Neither call
        // emits.
        QVERIFY(!model->setData(model->index(1, 1), QStringLiteral("x"), Qt::DisplayRole));
        QVERIFY(!model->setData(model->index(9, 1), QStringLiteral("x")));
        QCOMPARE(edited.count(), 0);
    }

    void colorsComeFromTheProvider()
    {
        fill(3, 2);
        QVERIFY(!model->index(0, 0).data(Qt::BackgroundRole).isValid());
        QList<QPoint> asked;
        // The provider is asked for each cell in grid coordinates and returns the background, then
        // the foreground. A default CellColors leaves both roles empty.
        model->setColorProvider([&asked](int col, int row) {
            asked.append(QPoint(col, row));
            if (col == 1)
                return CellColors { QColor::fromRgba(0x63112233u), QColor(Qt::red) };
            return CellColors {};
        });
        // The alpha of the colour, 0x63, is kept in BackgroundRole.
        QCOMPARE(model->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), QColor::fromRgba(0x63112233u));
        QCOMPARE(model->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(model->index(1, 1).data(Qt::BackgroundRole).value<QColor>().alpha(), 0x63);
        QVERIFY(!model->index(1, 0).data(Qt::BackgroundRole).isValid());
        // Asked in grid coordinates.
        QCOMPARE(asked.first(), QPoint(1, 2));
        QCOMPARE(asked.last(), QPoint(0, 2));
    }
};

// The model needs no widgets, so the test runs under a QCoreApplication.
QTEST_GUILESS_MAIN(TestSheetModel)
#include "tst_sheetmodel.moc"
