// The floor for cubes_demo: the same frame, the same GL calls in the same
// order, on a bare window (Xlib + GLX or wayland-client + EGL), in a loop that reads the pending X
// events without waiting and draws and presents whenever nothing ended it.
#include "reference_window.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <math.h>

// The spin angle in degrees is ticks times 0.1, wrapped at 360: 1000 ticks give 100, and 3700
// ticks give 370, which wraps to 10.
static const float spinRate = 0.1f;
static const float pulseRate = 0.001f;
static const float pulseOffset = 1.1f;
static const float halfSize = 0.5f;
static const float sceneDepth = 4.0f;
static const float cornerOffset = 2.0f;
static const double fieldOfView = 90.0;
static const float aspectRatio = 1.3f;
static const float nearDistance = 0.1f;
static const double farDistance = 1000.0;

static void initGL(void) {
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_FLAT);
}

// The quad strip's ten vertices wrap four faces around the x axis, repeating its first pair to
// close the loop. The two quads then cap the x = -h and x = +h faces.
static void drawCube(void) {
    const float h = halfSize;
    glBegin(GL_QUAD_STRIP);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex3f(-h, -h, -h);
    glVertex3f(h, -h, -h);
    glColor3f(1.0f, 1.0f, 0.0f);
    glVertex3f(-h, h, -h);
    glVertex3f(h, h, -h);
    glColor3f(0.0f, 1.0f, 0.0f);
    glVertex3f(-h, h, h);
    glVertex3f(h, h, h);
    glColor3f(0.0f, 1.0f, 1.0f);
    glVertex3f(-h, -h, h);
    glVertex3f(h, -h, h);
    glColor3f(1.0f, 0.0f, 1.0f);
    glVertex3f(-h, -h, -h);
    glVertex3f(h, -h, -h);
    glEnd();

    glColor3f(0.0f, 0.0f, 1.0f);
    glBegin(GL_QUADS);
    glVertex3f(-h, -h, -h);
    glVertex3f(-h, h, -h);
    glVertex3f(-h, h, h);
    glVertex3f(-h, -h, h);
    glVertex3f(h, -h, -h);
    glVertex3f(h, h, -h);
    glVertex3f(h, h, h);
    glVertex3f(h, -h, h);
    glEnd();

    // The projection is set after each cube, and the mode goes back to modelview, so the caller's
    // glPopMatrix restores the modelview stack.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fieldOfView, aspectRatio, nearDistance, farDistance);
    glMatrixMode(GL_MODELVIEW);
}

static void drawScene(void) {
    // The tick count is read once for the angle and once for the scale, so the two can differ by a
    // tick.
    uint32_t spinTicks = tickCount();
    float angle = (float)fmod((double)spinTicks * (double)spinRate, 360.0);
    uint32_t pulseTicks = tickCount();
    float scale = (float)(sin((double)pulseTicks * (double)pulseRate) + (double)pulseOffset);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    // Pushing everything four units back places the ±2 corner cubes in front of the camera.
    glTranslatef(0.0f, 0.0f, -sceneDepth);

    glPushMatrix();
    glTranslatef(-cornerOffset, -cornerOffset, 0.0f);
    glRotatef(angle, 1.0f, 0.5f, 0.0f);
    drawCube();
    glPopMatrix();

    glPushMatrix();
    glTranslatef(cornerOffset, -cornerOffset, 0.0f);
    glRotatef(angle, 1.0f, -0.5f, 0.5f);
    drawCube();
    glPopMatrix();

    glPushMatrix();
    glTranslatef(cornerOffset, cornerOffset, 0.0f);
    glRotatef(angle, 0.0f, 0.5f, -1.0f);
    drawCube();
    glPopMatrix();

    glPushMatrix();
    glTranslatef(-cornerOffset, cornerOffset, 0.0f);
    glRotatef(angle, 1.0f, -0.5f, 1.0f);
    drawCube();
    glPopMatrix();

    glPushMatrix();
    glScalef(scale, scale, scale);
    glRotatef(angle, -0.5f, 1.0f, 0.0f);
    drawCube();
    glPopMatrix();
}

int main(void) {
    struct ReferenceWindow* reference = openReferenceWindow(800, 600);
    if (!reference)
        return 1;
    initGL();
    // Draw and present continue while pollReferenceEvents returns nonzero, and the window is
    // closed only after the loop ends.
    while (pollReferenceEvents(reference)) {
        drawScene();
        presentReferenceFrame(reference);
    }
    closeReferenceWindow(reference);
    return 0;
}
