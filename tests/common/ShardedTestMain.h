#pragma once

#include <QCoreApplication>
#include <QMetaMethod>
#include <QStringList>
#include <QTest>

// The main of a test program that CTest runs as several shards (quindro_add_test
// with SHARDS): with QUINDRO_TEST_SHARD="k/n" in the environment and no function
// named on the command line (options are kept), it runs the k-th of every n test functions in the
// class's order (1-based), each with all its rows; otherwise what QTest::qExec
// would. A function added later falls into a shard by its place; none is left out.
namespace ShardedTest {

inline int exec(QObject *test, int argc, char **argv)
{
    QStringList arguments;
    bool named = false;
    // Options of QTest that take a value: the value is no function's name.
    const QStringList valued { "-o", "-maxwarnings", "-eventdelay", "-keydelay", "-mousedelay", "-seed",
        "-iterations", "-median", "-minimumvalue", "-minimumtotal", "-repeat", "-perfcounter" };
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
        if (i == 0)
            continue;
        if (valued.contains(arguments.last()))
            arguments.append(++i < argc ? QString::fromLocal8Bit(argv[i]) : QString());
        else if (!arguments.last().startsWith(QLatin1Char('-')))
            named = true;
    }
    const QByteArray shard = qgetenv("QUINDRO_TEST_SHARD");
    const qsizetype slash = shard.indexOf('/');
    bool kOk = false;
    bool nOk = false;
    const int k = slash > 0 ? shard.left(slash).toInt(&kOk) : 0;
    const int n = slash > 0 ? shard.mid(slash + 1).toInt(&nOk) : 0;
    if (named || !kOk || !nOk || n < 1 || k < 1 || k > n)
        return QTest::qExec(test, argc, argv);
    const QMetaObject *meta = test->metaObject();
    int index = 0;
    for (int m = meta->methodOffset(); m < meta->methodCount(); ++m) {
        const QMetaMethod method = meta->method(m);
        const QByteArray name = method.name();
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private
            || method.parameterCount() != 0 || name.endsWith("_data") || name == "initTestCase"
            || name == "cleanupTestCase" || name == "init" || name == "cleanup")
            continue;
        if (index++ % n == k - 1)
            arguments.append(QString::fromLatin1(name));
    }
    return QTest::qExec(test, arguments);
}

} // namespace ShardedTest

#define QUINDRO_TEST_SHARDED_MAIN(TestObject)                                                                \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        QCoreApplication app(argc, argv);                                                                    \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return ShardedTest::exec(&tc, argc, argv);                                                           \
    }
