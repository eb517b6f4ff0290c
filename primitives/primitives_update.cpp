// PrimitivesApp::update, alone in its file so that a test can watch the time
// step the loop passes by defining it itself.
#include "primitives_app.h"

void PrimitivesApp::update(float) {
    // Nothing in this scene moves.
}
