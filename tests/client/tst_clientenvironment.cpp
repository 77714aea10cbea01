#include "client/ClientEnvironment.h"
#include "support/IsolatedHome.h"

#include <QMap>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

ClientLaunch exampleLaunch()
{
    ClientLaunch launch;
    launch.revision = u"2.4"_s;
    launch.launcherProgram = u"/opt/vornak-launcher"_s;
    launch.requests = RequestFiles::in(u"/data"_s);
    launch.assetBase = u"https://cdn.example"_s;
    return launch;
}

QMap<QString, QString> variables(const QProcessEnvironment& environment)
{
    QMap<QString, QString> result;
    for (const QString& name : environment.keys())
        result.insert(name, environment.value(name));
    return result;
}

const QMap<QString, QString> alwaysSet{{u"VORNAK_LAUNCHER"_s, u"1"_s},
                                       {u"VORNAK_CLIENT_REVISION"_s, u"2.4"_s},
                                       {u"VORNAK_RESTART_FILE"_s, u"/data/.restart"_s},
                                       {u"VORNAK_SHOW_FILE"_s, u"/data/.show-launcher"_s},
                                       {u"VORNAK_SSO_SWITCH_FILE"_s, u"/data/.sso-switch"_s},
                                       {u"VORNAK_LAUNCHER_BIN"_s, u"/opt/vornak-launcher"_s},
                                       {u"VORNAK_ASSET_BASE"_s, u"https://cdn.example"_s}};

} // namespace

class ClientEnvironmentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tellsTheClientWhatItNeedsAndNoMore();
    void keepsTheLaunchersOwnVariables();
    void replacesInheritedValues();
    void handsTheBootstrapCodeOnUnchanged();
    void handsOnABootstrapCodeThatIsNoText();
    void takesTheLoginFromThePortalAddress_data();
    void takesTheLoginFromThePortalAddress();
    void unusablePortalAddressLeavesInheritedLoginAlone_data();
    void unusablePortalAddressLeavesInheritedLoginAlone();
    void locallyBuiltClientGetsItsIdentityOnly();
};

void ClientEnvironmentTest::tellsTheClientWhatItNeedsAndNoMore()
{
    QCOMPARE(variables(clientEnvironment({}, exampleLaunch())), alwaysSet);
}

void ClientEnvironmentTest::keepsTheLaunchersOwnVariables()
{
    QProcessEnvironment inherited;
    inherited.insert(u"PATH"_s, u"/bin"_s);
    inherited.insert(u"EMPTY"_s, QString());
    inherited.insert(u"VORNAK_CDN_URL"_s, u"https://cdn.example/"_s);
    QMap<QString, QString> expected = alwaysSet;
    expected.insert(variables(inherited));
    QCOMPARE(variables(clientEnvironment(inherited, exampleLaunch())), expected);
}

void ClientEnvironmentTest::replacesInheritedValues()
{
    QProcessEnvironment inherited;
    for (const QString& name : alwaysSet.keys())
        inherited.insert(name, u"stale"_s);
    QCOMPARE(variables(clientEnvironment(inherited, exampleLaunch())), alwaysSet);
}

void ClientEnvironmentTest::handsTheBootstrapCodeOnUnchanged()
{
    ClientLaunch launch = exampleLaunch();
    launch.bootstrapCode = u" a=b; \"c\" ö "_s;
    QMap<QString, QString> expected = alwaysSet;
    expected.insert(u"VORNAK_PLAY_BOOTSTRAP_CODE"_s, launch.bootstrapCode);
    QCOMPARE(variables(clientEnvironment({}, launch)), expected);
    launch.bootstrapCode.clear();
    QVERIFY(!clientEnvironment({}, launch).contains(u"VORNAK_PLAY_BOOTSTRAP_CODE"_s));
}

void ClientEnvironmentTest::handsOnABootstrapCodeThatIsNoText()
{
#ifdef Q_OS_WIN
    QSKIP("Variables are texts on Windows");
#endif
    const QByteArray code("a\xff\xfe\x80z");
    qputenv("VORNAK_PLAY_BOOTSTRAP_CODE", code);
    ClientLaunch launch = exampleLaunch();
    launch.bootstrapCode = qEnvironmentVariable("VORNAK_PLAY_BOOTSTRAP_CODE");
    QProcess child;
    child.setProcessEnvironment(
        clientEnvironment(QProcessEnvironment::systemEnvironment(), launch));
    child.start(u"env"_s);
    QVERIFY(child.waitForFinished());
    QVERIFY(child.readAllStandardOutput().contains("VORNAK_PLAY_BOOTSTRAP_CODE=" + code + "\n"));
    qunsetenv("VORNAK_PLAY_BOOTSTRAP_CODE");
}

void ClientEnvironmentTest::takesTheLoginFromThePortalAddress_data()
{
    QTest::addColumn<QString>("portal");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    const auto row = [](const char* portal, const char* scheme, const char* host,
                        const char* port) {
        QTest::newRow(portal) << QString::fromUtf8(portal) << QString::fromUtf8(scheme)
                              << QString::fromUtf8(host) << QString::fromUtf8(port);
    };
    row("https://login.example:8443", "https", "login.example", "8443");
    row("https://login.example", "https", "login.example", "");
    row("http://login.example/path?x", "http", "login.example", "");
    row("http://login.example:80", "http", "login.example", "80");
    row("https://login.example:0", "https", "login.example", "");
    row("HTTPS://Login.Example:65535", "https", "login.example", "65535");
    row("https://user:word@login.example:1/", "https", "login.example", "1");
    row("https://login%2Dhost.example", "https", "login-host.example", "");
    row("http://[::1]:81", "http", "::1", "81");
    row("login.example", "", "", "");
    row("//login.example:82", "", "login.example", "82");
}

void ClientEnvironmentTest::takesTheLoginFromThePortalAddress()
{
    QFETCH(QString, portal);
    ClientLaunch launch = exampleLaunch();
    launch.portalUrl = portal;
    QProcessEnvironment inherited;
    inherited.insert(u"QLC_LOGIN_PORT"_s, u"stale"_s);
    const QProcessEnvironment environment = clientEnvironment(inherited, launch);
    QTEST(environment.value(u"QLC_LOGIN_SCHEME"_s), "scheme");
    QTEST(environment.value(u"QLC_LOGIN_HOST"_s), "host");
    QTEST(environment.value(u"QLC_LOGIN_PORT"_s), "port");
    QVERIFY(environment.contains(u"QLC_LOGIN_PORT"_s));
    QCOMPARE(environment.keys().size(), alwaysSet.size() + 3);
}

void ClientEnvironmentTest::unusablePortalAddressLeavesInheritedLoginAlone_data()
{
    QTest::addColumn<QString>("portal");
    QTest::newRow("unset") << QString();
    QTest::newRow("empty") << u""_s;
    QTest::newRow("no address") << u"http://[broken"_s;
    QTest::newRow("impossible port") << u"http://login.example:70000"_s;
}

void ClientEnvironmentTest::unusablePortalAddressLeavesInheritedLoginAlone()
{
    QFETCH(QString, portal);
    ClientLaunch launch = exampleLaunch();
    launch.portalUrl = portal;
    QCOMPARE(variables(clientEnvironment({}, launch)), alwaysSet);
    QProcessEnvironment inherited;
    inherited.insert(u"QLC_LOGIN_HOST"_s, u"inherited"_s);
    QMap<QString, QString> expected = alwaysSet;
    expected.insert(variables(inherited));
    QCOMPARE(variables(clientEnvironment(inherited, launch)), expected);
}

void ClientEnvironmentTest::locallyBuiltClientGetsItsIdentityOnly()
{
    QProcessEnvironment inherited;
    inherited.insert(u"PATH"_s, u"/bin"_s);
    inherited.insert(u"VORNAK_LAUNCHER_BIN"_s, u"stale"_s);
    const QMap<QString, QString> expected{{u"PATH"_s, u"/bin"_s},
                                          {u"VORNAK_LAUNCHER"_s, u"1"_s},
                                          {u"VORNAK_CLIENT_REVISION"_s, u"r7"_s},
                                          {u"VORNAK_LAUNCHER_BIN"_s, u"/opt/launcher"_s}};
    QCOMPARE(variables(devClientEnvironment(inherited, u"r7"_s, u"/opt/launcher"_s)), expected);
}

VORNAK_TEST_MAIN(ClientEnvironmentTest)
#include "tst_clientenvironment.moc"
