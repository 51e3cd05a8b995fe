// Entry of the GL tests: one real window and the program's start-up, then every test.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/app.h"
#include "support/gl_test_env.h"

// Present only in sanitizer builds (LeakSanitizer); null otherwise.
extern "C" void __lsan_do_leak_check() __attribute__((weak));

namespace {

// The toolkit's exit handler closes the display and so unloads the graphics driver, after
// which leaks inside it can no longer be named (nor suppressed): check before that.
void check_leaks_while_libraries_are_loaded() {
  if (__lsan_do_leak_check) __lsan_do_leak_check();
}

class GlWindowEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    setenv("PENNUZZO_SEARCH_URL", kTestSearchUrl, 1);
    setenv("PENNUZZO_SEARCH_NAME", kTestSearchName, 1);
    setenv("PENNUZZO_DEVELOPER_URL", kTestDeveloperUrl, 1);
    int argc = 1;
    char name[] = "pennuzzo_gl_tests";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA);
    glutInitWindowSize(kTestWindowSize, kTestWindowSize);
    glutInitWindowPosition(0, 0);
    glutCreateWindow("Pennuzzo Assistant GL tests");
    std::atexit(check_leaks_while_libraries_are_loaded);  // runs before the toolkit's
    reshape(kTestWindowSize, kTestWindowSize);
    init();
  }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new GlWindowEnvironment);
  return RUN_ALL_TESTS();
}
