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
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("outStarts");
    QTest::addColumn<QString>("errEnds");

    QTest::newRow("version") << QStringList{"--version"} << 0
                             << QStringLiteral("QuorvelDemo " QUORVEL_VERSION_TEXT "\n") << "";
    QTest::newRow("help") << QStringList{"--help"} << 0
                          << QStringLiteral(
                                 "Usage: QuorvelDemo [options]\n"
                                 "A test bench for character-display drivers.\n")
                          << "";
    QTest::newRow("unknown option") << QStringList{"--logfile", "x"} << 1 << ""
                                    << "QuorvelDemo: Unknown option 'logfile'.\n";
    QTest::newRow("stray argument") << QStringList{"driver.dll"} << 1 << ""
                                    << "QuorvelDemo: Unexpected argument \"driver.dll\".\n";
    QTest::newRow("no such folder") << QStringList{"--driver-dir", "/no/such/folder"} << 1 << ""
                                    << "QuorvelDemo: No such folder: \"/no/such/folder\".\n";
    QTest::newRow("unwritable journal")
        << QStringList{"--log", "/no/such/folder/calls.log"} << 1 << ""
        << "QuorvelDemo: Could not write the call journal \"/no/such/folder/calls.log\": No such "
           "file or directory\n";
  }

  // --help and --version need no display: the platform named here could not start.
  void answersOrRefuses() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, outStarts);
    QFETCH(QString, errEnds);
    const bool needsNoDisplay = exitCode == 0;
    const Run run = Start(arguments, needsNoDisplay ? QStringList{"QT_QPA_PLATFORM=none-such"}
                                                    : QStringList{"QT_QPA_PLATFORM=offscreen"});
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out.left(outStarts.size()), outStarts);
    QCOMPARE(run.err.right(errEnds.size()), errEnds);
  }
};

QTEST_GUILESS_MAIN(ProgramTest)
#include "program_test.moc"
