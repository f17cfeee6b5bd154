#ifndef QUIPSTER_BENCH_QT_BENCH_SUPPORT_H_
#define QUIPSTER_BENCH_QT_BENCH_SUPPORT_H_

// What the benchmarks of the viewer share: an application on the offscreen
// platform, made once for the whole run.

#include <QApplication>

inline void EnsureApplication() {
  static int argc = 1;
  static char name[] = "quipster_bench";
  static char* argv[] = {name, nullptr};
  static const QApplication* const application = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  (void)application;
}

#endif  // QUIPSTER_BENCH_QT_BENCH_SUPPORT_H_
