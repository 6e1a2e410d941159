// The built program's command line, run as a person runs it from a terminal.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class ProgramTest : public QObject {
  Q_OBJECT

  struct Run {
    int exitCode;
    QString out;
    QString err;
  };

  static Run Start(const QStringList& arguments, const QStringList& environment = {}) {
    QProcess program;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const QString& variable : environment) {
      variables.insert(variable.section('=', 0, 0), variable.section('=', 1));
    }
    program.setProcessEnvironment(variables);
    program.start(QStringLiteral(QUORVEL_DEMO_PATH), arguments);
    if (!program.waitForFinished(20000)) program.kill();
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromLocal8Bit(program.readAllStandardOutput()),
            QString::fromLocal8Bit(program.readAllStandardError())};
  }

 private slots:
  void answersOrRefuses_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("needsDisplay");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("outStarts");
    QTest::addColumn<QString>("errEnds");

    QTest::newRow("version") << QStringList{"--version"} << false << 0
                             << QStringLiteral("QuorvelDemo " QUORVEL_VERSION_TEXT "\n") << "";
    QTest::newRow("help") << QStringList{"--help"} << false << 0
                          << QStringLiteral(
                                 "Usage: QuorvelDemo [options]\n"
                                 "A test bench for character-display drivers.\n")
                          << "";
    QTest::newRow("stray argument") << QStringList{"driver.dll"} << false << 1 << ""
                                    << "QuorvelDemo: Unexpected argument \"driver.dll\".\n";
    QTest::newRow("no such folder")
        << QStringList{"--driver-dir", "/no/such/folder"} << false << 1 << ""
        << "QuorvelDemo: No such folder: \"/no/such/folder\".\n";
    QTest::newRow("unwritable journal")
        << QStringList{"--log", "/no/such/folder/calls.log"} << false << 1 << ""
        << "QuorvelDemo: Could not write the call journal \"/no/such/folder/calls.log\": No such "
           "file or directory\n";
    // An option the program does not know may be Qt's: it is told once Qt has taken its own.
    QTest::newRow("unknown option") << QStringList{"--logfile", "x"} << true << 1 << ""
                                    << "QuorvelDemo: Unknown option 'logfile'.\n";
    QTest::newRow("Qt's option and no such folder")
        << QStringList{"-platform", "offscreen", "--driver-dir", "/no/such/folder"} << true << 1
        << ""
        << "QuorvelDemo: No such folder: \"/no/such/folder\".\n";
  }

  // What needs no display is answered with none: the platform named here could not start.
  void answersOrRefuses() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, needsDisplay);
    QFETCH(int, exitCode);
    QFETCH(QString, outStarts);
    QFETCH(QString, errEnds);
    const Run run = Start(arguments, needsDisplay ? QStringList{"QT_QPA_PLATFORM=offscreen"}
                                                  : QStringList{"QT_QPA_PLATFORM=none-such"});
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out.left(outStarts.size()), outStarts);
    QCOMPARE(run.err.right(errEnds.size()), errEnds);
  }
};

QTEST_GUILESS_MAIN(ProgramTest)
#include "program_test.moc"
