// Entry of the GL tests: one real window and the program's start-up, then every test.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include "app/app.h"
#include "support/gl_test_env.h"

namespace {

class GlWindowEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    int argc = 1;
    char name[] = "pennuzzo_gl_tests";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA);
    glutInitWindowSize(kTestWindowSize, kTestWindowSize);
    glutInitWindowPosition(0, 0);
    glutCreateWindow("Pennuzzo Assistant GL tests");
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
