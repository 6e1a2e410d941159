// The built program's command line, run as a person runs it from a terminal.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "quorvel/app/command_line.h"

// Starts the built program as a separate process and checks its exit code and exactly what it
// writes to standard output and standard error.
class ProgramTest : public QObject {
  Q_OBJECT

  struct Run {
    // The program's exit code, or -1 when it did not end normally, as after the kill below.
    int exitCode;
    QString out;
    QString err;
  };

  // Each environment entry is "NAME=value", split at its first "=", so a value may itself hold
  // further "=" signs; the variables are added on top of this process's own environment.
  static Run Start(const QStringList& arguments, const QStringList& environment = {}) {
    QProcess program;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const QString& variable : environment) {
      variables.insert(variable.section('=', 0, 0), variable.section('=', 1));
    }
    program.setProcessEnvironment(variables);
    program.start(QStringLiteral(QUORVEL_DEMO_PATH), arguments);
    // A program still running after 20 seconds is killed; its exit status then is not a normal
    // exit, which Start reports as -1.
    if (!program.waitForFinished(20000)) program.kill();
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromLocal8Bit(program.readAllStandardOutput()),
            QString::fromLocal8Bit(program.readAllStandardError())};
  }

 private slots:
  // Answers exit with 0 and print on standard output; refusals exit with 2, print nothing there
  // and give one line on standard error.
  void answersOrRefuses_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("version") << QStringList{"--version"} << 0
                             << QStringLiteral("QuorvelDemo " QUORVEL_VERSION_TEXT "\n") << "";
    // The same text as the Windows program's and the README's.
    QTest::newRow("help") << QStringList{"--help"} << 0
                          << QString::fromStdString(quorvel::app::HelpText()) << "";
    QTest::newRow("stray argument")
        << QStringList{"driver.dll"} << 2 << ""
        << "QuorvelDemo: Unexpected argument \"driver.dll\". See --help.\n";
    QTest::newRow("no such folder") << QStringList{"--driver-dir", "/no/such/folder"} << 2 << ""
                                    << "QuorvelDemo: No such folder: \"/no/such/folder\".\n";
    QTest::newRow("unwritable journal")
        << QStringList{"--log", "/no/such/folder/calls.log"} << 2 << ""
        << "QuorvelDemo: Could not write the call journal \"/no/such/folder/calls.log\": No such "
           "file or directory\n";
    QTest::newRow("unreadable journal to replay")
        << QStringList{"--replay", "/no/such/folder/run.log"} << 2 << ""
        << "QuorvelDemo: Could not read the journal \"/no/such/folder/run.log\": No such file "
           "or directory\n";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << ""
                                    << "QuorvelDemo: Unknown option \"--bogus\". See --help.\n";
    QTest::newRow("option without its value")
        << QStringList{"--log"} << 2 << ""
        << "QuorvelDemo: Missing value for \"--log\". See --help.\n";
    // 0 lies below the allowed range of 1 to 2147483647 milliseconds.
    QTest::newRow("call timeout of nothing")
        << QStringList{"--call-timeout", "0"} << 2 << ""
        << "QuorvelDemo: Bad value \"0\" for \"--call-timeout\": a time in whole milliseconds, "
           "from 1 to 2147483647. See --help.\n";
    // Qt's own -platform option and its value are passed over, and the program's own check still
    // reports the folder.
    QTest::newRow("Qt's option and no such folder")
        << QStringList{"-platform", "offscreen", "--driver-dir", "/no/such/folder"} << 2 << ""
        << "QuorvelDemo: No such folder: \"/no/such/folder\".\n";
  }

  // Answered with no display: the platform named here could not start, and Qt would abort.
  void answersOrRefuses() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // A platform that cannot exist, so each row passes only if the program answers before it would
    // start the GUI.
    const Run run = Start(arguments, {"QT_QPA_PLATFORM=none-such"});
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, out);
    QCOMPARE(run.err, err);
  }

  // A driver folder without drivers is said, and the window still opens.
  void emptyDriverFolderIsSaid() {
    // The offscreen platform lets the window open without a display, so the message must be
    // printed while the program keeps going.
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    QProcess program;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(variables);
    program.start(QStringLiteral(QUORVEL_DEMO_PATH), {"--driver-dir", empty.path()});
    QVERIFY(program.waitForStarted());
    // The folder is quoted with a trailing "/" appended to the path given.
    const QString said =
        "QuorvelDemo: No driver (*.dll) in \"" + empty.path() + "/\": the list stays empty.\n";
    QString err;
    QTRY_VERIFY_WITH_TIMEOUT(
        (err += QString::fromLocal8Bit(program.readAllStandardError()), err.contains(said)), 20000);
    // Still running after the message shows that an empty folder does not end the program; it is
    // killed afterwards.
    QCOMPARE(program.state(), QProcess::Running);  // it goes on to its window
    program.kill();
    program.waitForFinished();
  }
};
// This side needs no GUI of its own: the program under test runs in its own process.
QTEST_GUILESS_MAIN(ProgramTest)
#include "program_test.moc"
