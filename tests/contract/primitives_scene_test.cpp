// primitives_demo's frame, as far as a picture cannot show it: the scene is
// drawn under the window's context between a clear and the swap, which comes
// last and goes to the window's device context. The picture tests prove the
// shapes themselves.
#include "primitives_app.h"
#include "recording_platform.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace {

using fake::call;
using fake::Call;

TEST(PrimitivesScene, RenderClearsDrawsUnderTheContextAndPresentsLast) {
    const fake::Script script;
    fake::reset(script);
    PrimitivesApp app;
    ASSERT_TRUE(app.init());
    fake::clearCalls();

    app.render();

    const std::vector<Call>& calls = fake::calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front(), call("glClear", {GL_COLOR_BUFFER_BIT}));
    EXPECT_EQ(calls.back(), call("SwapBuffers", {script.dc}));
    EXPECT_EQ(fake::countOf(calls, "SwapBuffers"), 1u);
    EXPECT_EQ(fake::countOf(calls, "glBegin"), 6u) << "six primitives";
    EXPECT_EQ(fake::countOf(calls, "glBegin"), fake::countOf(calls, "glEnd"));
    for (const Call& made : calls)
        EXPECT_EQ(made.context, script.context) << made << " drawn without the window's context";
}

} // namespace
