/*
 * Gives a console the native system port and runs the dialogue.
 */
#include "dialogue/dialogue.h"

int main(int, char** argv) {
  rovnice::Console console;
  console.port = rovnice::NativePort();
  return rovnice::RunProgram(console, rovnice::ExecutableName(argv[0]).View());
}
