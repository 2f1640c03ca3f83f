#ifndef GLIMMET_TEST_QTAPP_H
#define GLIMMET_TEST_QTAPP_H

// The one QApplication of the test process, on the offscreen platform
// unless the environment names another. It goes before the process's exit
// handlers run.

class QApplication;

QApplication &TestApp();

#endif
