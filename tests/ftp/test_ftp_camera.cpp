// "FTP- Push" in the program: every picture of the simulated camera reaches the server as "tmp.jpg"
// before its picture event runs; unchecked, the push sends nothing.

#include "actions/event_names.h"
#include "app/core/ftp_picture_push.h"
#include "camera/session_fixture.h"
#include "ftp/ftp_test_server.h"

#include <QtTest>

using namespace shutterhand;
using namespace shutterhand::test;

class FtpCameraTest : public QObject {
    Q_OBJECT

private slots:
    void everyPictureReachesTheServerBeforeItsEvent()
    {
        FtpTestServer server;
        QVERIFY(server.started());
        SessionFixture f;
        const QByteArray account = QStringLiteral("ftphost/:/String/:/127.0.0.1\r\nftpport/:/Integer/:/%1\r\n"
                                                  "ftpusername/:/String/:/cam\r\nftppassword/:/String/:/secret\r\n"
                                                  "ftphostdir/:/String/:/pics\r\n")
                                       .arg(server.port())
                                       .toUtf8();
        ApplicationCore& core = f.start({events::TakeRemotePicture}, account);
        FtpPicturePush push(core);
        core.setPicturePush(&push);
        f.session->chooseCamera(0);

        // Unchecked: the picture takes its road and the server hears nothing.
        core.TriggerPicture();
        QTRY_COMPARE_WITH_TIMEOUT(f.timeline.runs().size(), 1, 10000);
        QVERIFY(server.received().isEmpty() && server.files("pics").isEmpty());

        core.ToggleFtpPush();
        QVERIFY(core.ftpPushChecked());
        QList<QByteArray> onServerAtEvent;
        f.runner.onRun = [&](const ActionRun&) { onServerAtEvent.append(server.fileBytes("pics/tmp.jpg")); };
        for (int picture = 2; picture <= 3; ++picture) {
            QTRY_VERIFY(!f.session->releaseUnderWay());
            core.TriggerPicture();
            QTRY_COMPARE_WITH_TIMEOUT(f.timeline.runs().size(), picture, 10000);
            QCOMPARE(onServerAtEvent.last(), fileBytes(f.tmpPicture()));
            QCOMPARE(onServerAtEvent.last(), f.camera()->fileBytes(f.camera()->fileNames().last()));
        }
        QCOMPARE(server.received().size(), 2);
        QCOMPARE(server.files("pics"), QStringList{"tmp.jpg"});
        QVERIFY(f.logMessages().filter(QRegularExpression("^2 ")).isEmpty());

        // A server that is gone gives the login's entry; the picture still takes its road.
        core.config().Vars().SetValueByName("ftpport", QString::number(closedLoopbackPort()));
        QTRY_VERIFY(!f.session->releaseUnderWay());
        core.TriggerPicture();
        QTRY_COMPARE_WITH_TIMEOUT(f.timeline.runs().size(), 4, 10000);
        QCOMPARE(f.logMessages().filter(QRegularExpression("^2 ")), QStringList{"2 Fehler beim FTP- Login"});
    }
};

QTEST_GUILESS_MAIN(FtpCameraTest)
#include "test_ftp_camera.moc"
