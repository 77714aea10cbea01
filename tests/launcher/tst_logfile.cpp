#include "launcher/LogFile.h"
#include "support/IsolatedHome.h"
#include "support/MessageCapture.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class LogFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void writesEveryMessageWithItsTime();
    void leavesSecretsOut_data();
    void leavesSecretsOut();
    void theCodeOfTheGameIsLeftOut();
    void staysSmallAndKeepsTheOneBefore();
    void aFileThatCannotBeWrittenHarmsNothing();
    void liesInTheCacheFolder();

private:
    [[nodiscard]] QString path() const { return m_folder.filePath(u"cache/launcher.log"_s); }

    QTemporaryDir m_folder;
};

void LogFileTest::cleanup()
{
    qInstallMessageHandler(nullptr);
    QDir(m_folder.filePath(u"cache"_s)).removeRecursively();
}

void LogFileTest::writesEveryMessageWithItsTime()
{
    const MessageCapture standardError;
    startLogFile(path());
    qInfo().noquote() << "launcher CDN:"
                      << "https://cdn.example";
    qWarning("Download failed: %s", "two\nlines");
    const QStringList lines = QString::fromUtf8(testfiles::read(path())).split(u'\n');
    QCOMPARE(lines.size(), 4);
    static const QRegularExpression time(
        u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z "_s);
    for (const QString& line : lines.first(3))
        QVERIFY2(time.match(line).hasMatch(), qPrintable(line));
    QVERIFY(lines.at(0).contains(u"info launcher "_s));
    QVERIFY(lines.at(0).contains(QSysInfo::prettyProductName()));
    QVERIFY(lines.at(1).endsWith(u" info launcher CDN: https://cdn.example"_s));
    QVERIFY(lines.at(2).endsWith(u" warning Download failed: two lines"_s));
    // As without the file.
    QCOMPARE(standardError.lines(), (QStringList{u"launcher CDN: https://cdn.example"_s,
                                                 u"Download failed: two\nlines"_s}));
}

void LogFileTest::leavesSecretsOut_data()
{
    QTest::addColumn<QString>("kept");
    const auto row = [](const char* text, const QString& kept) { QTest::newRow(text) << kept; };
    row("nothing to hide", u"nothing to hide"_s);
    row("what? this", u"what? this"_s);
    row("get http://a.example/b?token=1 now", u"get http://a.example/b?\u2026 now"_s);
    row("https://me:word@a.example/b#part", u"https://a.example/b?\u2026"_s);
    row("'https://a.example/b?x=1' 'https://a.example/c?y'",
        u"'https://a.example/b?\u2026' 'https://a.example/c?\u2026'"_s);
}

void LogFileTest::leavesSecretsOut()
{
    QTEST(withoutSecrets(QString::fromUtf8(QTest::currentDataTag()), {}), "kept");
}

void LogFileTest::theCodeOfTheGameIsLeftOut()
{
    qputenv("VORNAK_PLAY_BOOTSTRAP_CODE", "s3cret");
    startLogFile(path());
    qWarning("Download failed: /s3cret/path");
    qunsetenv("VORNAK_PLAY_BOOTSTRAP_CODE");
    const QByteArray content = testfiles::read(path());
    QVERIFY(content.contains("Download failed: /\u2026/path"));
    QVERIFY(!content.contains("s3cret"));
}

void LogFileTest::staysSmallAndKeepsTheOneBefore()
{
    const MessageCapture quiet;
    startLogFile(path());
    const QByteArray word(20'000, 'w');
    for (int i = 0; i < 400; ++i)
        qWarning("%d %s", i, word.constData());
    const QFileInfo before(m_folder.filePath(u"cache/launcher.1.log"_s));
    QVERIFY(before.isFile());
    QVERIFY(before.size() < 600 * 1024);
    QVERIFY(QFileInfo(path()).size() < 600 * 1024);
    QVERIFY(testfiles::read(path()).contains(" 399 www"));
}

void LogFileTest::aFileThatCannotBeWrittenHarmsNothing()
{
    const MessageCapture standardError;
    // A file in the place of the folder.
    testfiles::write(m_folder.filePath(u"cache"_s), "x");
    startLogFile(path());
    qWarning("still said");
    QCOMPARE(standardError.lines(), QStringList{u"still said"_s});
    QFile::remove(m_folder.filePath(u"cache"_s));
}

void LogFileTest::liesInTheCacheFolder()
{
    QCoreApplication::setOrganizationName(u"Vornak"_s);
    QCoreApplication::setApplicationName(u"Launcher"_s);
    QVERIFY(logFilePath().endsWith(u"/Vornak/Launcher/launcher.log"_s));
}

VORNAK_TEST_MAIN(LogFileTest)
#include "tst_logfile.moc"
