#ifndef QUIPSTER_TESTING_OWN_PROFILE_MAIN_H_
#define QUIPSTER_TESTING_OWN_PROFILE_MAIN_H_

// Runs a Qt Test object in an application named as the viewer's ("Quipster"
// of "Papaya") whose profile, and runtime folder (where the viewer's windows
// count each other), are temporary folders of the test's own, never the
// user's.

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

template <typename Test>
int RunWithOwnProfile(int argc, char** argv) {
  const QTemporaryDir profile;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(profile.path()));
  const QTemporaryDir runtime;
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  QApplication application(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Papaya"));
  QApplication::setApplicationName(QStringLiteral("Quipster"));
  Test test;
  return QTest::qExec(&test, argc, argv);
}

#endif  // QUIPSTER_TESTING_OWN_PROFILE_MAIN_H_
