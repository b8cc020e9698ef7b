#include "widgets/LogoWnd.h"

#include "commonui/utilsOrvena.h"
#include "platform/PerformanceCounter.h"
#include "platform/gui/CursorPosition.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/OpenGlSurface.h"
#include "platform/gui/PointerState.h"
#include "sysutil/kvzPath.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <filesystem>

namespace {

constexpr std::uintptr_t kAnimationTimer = 1;
constexpr unsigned kTickMilliseconds = 20;
constexpr float kStillSpeed = 0.01f;
constexpr double kFieldOfView = 45.0;
constexpr double kNearPlane = 2.0;
constexpr double kFarPlane = 14.0;

std::optional<LogoTexture> loadTexture(const std::wstring& path)
{
    QImageReader reader(QString::fromStdWString(path));
    const QImage picture = reader.read();
    if (picture.isNull())
        return std::nullopt;
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    LogoTexture texture;
    texture.width = rgba.width();
    texture.height = rgba.height();
    glGenTextures(1, &texture.name);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture.width, texture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.constBits());
    return texture;
}

void deleteTexture(std::optional<LogoTexture>& texture)
{
    if (texture)
        glDeleteTextures(1, &texture->name);
    texture.reset();
}

void setMaterial(const GLfloat ambientDiffuse[4], const GLfloat specular[4], GLfloat shininess)
{
    glMaterialfv(GL_FRONT, GL_AMBIENT, ambientDiffuse);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, ambientDiffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, shininess);
}

void setWhiteMaterial()
{
    static const GLfloat white[4] = {1, 1, 1, 1};
    setMaterial(white, white, 0);
}

float limitedSpeed(float speed)
{
    return std::fabs(speed) < kStillSpeed ? 0.0f : speed;
}

} // namespace

LogoWnd::LogoWnd() : m_scene(std::make_unique<LogoScene>()) {}

LogoWnd::~LogoWnd()
{
    DestroyWindow();
}

int LogoWnd::Create(const RECT& rect, CWnd* parent)
{
    return CreateEx(0, L"", L"", WS_CHILD | WS_VISIBLE, rect, parent, 0);
}

void LogoWnd::SetBackgroundColor(unsigned long color)
{
    m_scene->background = color;
}

LRESULT LogoWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND)
        return OnEraseBkgnd(reinterpret_cast<CDC*>(wParam));
    return CWnd::WindowProc(message, wParam, lParam);
}

int LogoWnd::OnCreate()
{
    if (CWnd::OnCreate() == -1)
        return -1;
    platform::gui::OpenGlSurface::Callbacks callbacks;
    callbacks.initialise = [this] { setUpScene(); };
    callbacks.resize = [this](int width, int height) { resizeScene(width, height); };
    callbacks.paint = [this] { paintScene(); };
    callbacks.shown = [this](bool shown) { OnShowWindow(shown, 0); };
    m_surface = std::make_unique<platform::gui::OpenGlSurface>(widget(), std::move(callbacks));
    m_scene->surface = m_surface.get();
    m_scene->distance = 5.0f;
    return 0;
}

void LogoWnd::setUpScene()
{
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 0);
    glShadeModel(GL_SMOOTH);
    glFrontFace(GL_CCW);
    glEnable(GL_TEXTURE_2D);
    loadTextures();
    setUpLights();
}

void LogoWnd::loadTextures()
{
    if (!m_scene->ballTexture)
        m_scene->ballTexture = loadTexture(utilsOrvena::GetImage(L"logos/ball.png"));
    if (m_scene->logoTexture)
        return;
    const std::wstring about = kvzPath::getPath(kvzPath::Icons, L"logos/about.png");
    std::error_code error;
    if (std::filesystem::exists(about, error)) {
        m_scene->logoTexture = loadTexture(about);
        m_scene->showBall = false;
    } else {
        m_scene->logoTexture = loadTexture(utilsOrvena::GetImage(L"logos/text.png"));
        m_scene->showBall = true;
    }
}

void LogoWnd::setUpLights()
{
    const GLfloat d = m_scene->distance;
    const GLfloat ambient[4] = {0, 0, 0, 1};
    const GLfloat diffuse[4] = {1, 1, 1, 1};
    const GLfloat specular[4] = {1, 1, 1, 1};
    const GLfloat positions[3][4] = {{-4 * d, 3 * d, d, 0}, {0, 0, -d, 0}, {d, -3 * d, d, 0}};
    for (int light = 0; light < 3; ++light) {
        glLightfv(GL_LIGHT0 + light, GL_AMBIENT, ambient);
        glLightfv(GL_LIGHT0 + light, GL_DIFFUSE, diffuse);
        glLightfv(GL_LIGHT0 + light, GL_SPECULAR, specular);
        glLightfv(GL_LIGHT0 + light, GL_POSITION, positions[light]);
        glEnable(GL_LIGHT0 + light);
    }
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    if (!m_scene->quadric)
        m_scene->quadric = gluNewQuadric();
}

void LogoWnd::resizeScene(int width, int height)
{
    if (height <= 0)
        return;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kFieldOfView, static_cast<double>(width) / height, kNearPlane, kFarPlane);
    glMatrixMode(GL_MODELVIEW);
}

void LogoWnd::paintScene()
{
    LogoScene& scene = *m_scene;
    const unsigned long colour = scene.background;
    glClearColor(GLfloat(colour & 0xFF) / 255, GLfloat((colour >> 8) & 0xFF) / 255,
                 GLfloat((colour >> 16) & 0xFF) / 255, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glShadeModel(GL_SMOOTH);
    glTranslatef(0, 0, -scene.distance);

    if (scene.showBall && scene.quadric) {
        static const GLfloat ballColour[4] = {0.29f, 0.43f, 0.55f, 1};
        static const GLfloat ballSpecular[4] = {0.45f, 0.36f, 0.28f, 1};
        glPushMatrix();
        glRotatef(scene.pitch + scene.pitchLag, 1, 0, 0);
        glRotatef(scene.yaw + scene.yawLag, 0, 1, 0);
        glRotatef(scene.roll, 0, 0, 1);
        glTranslatef(1.49f, 0.68f, 0);
        glRotatef(90, 1, 0, 0);
        glRotatef(180, 0, 0, 1);
        glDisable(GL_TEXTURE_2D);
        setMaterial(ballColour, ballSpecular, 5);
        gluQuadricTexture(scene.quadric, GL_FALSE);
        gluSphere(scene.quadric, 0.53, 64, 64);
        setWhiteMaterial();
        gluQuadricNormals(scene.quadric, GLU_SMOOTH);
        gluQuadricTexture(scene.quadric, GL_TRUE);
        if (scene.ballTexture) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, scene.ballTexture->name);
        }
        gluSphere(scene.quadric, 0.5301, 64, 64);
        glDisable(GL_TEXTURE_2D);
        glPopMatrix();
    }

    setWhiteMaterial();
    if (scene.logoTexture) {
        const GLfloat halfWidth = GLfloat(scene.logoTexture->width) / 2;
        const GLfloat halfHeight = GLfloat(scene.logoTexture->height) / 2;
        glRotatef(scene.pitch, 1, 0, 0);
        glRotatef(scene.yaw, 0, 1, 0);
        glRotatef(scene.roll, 0, 0, 1);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, scene.logoTexture->name);
        glColor4f(1, 1, 1, 1);
        if (scene.showBall)
            glTranslatef(-0.45f, -0.25f, 0);
        const GLfloat scale = 1.6f / halfWidth;
        glScalef(scale, scale, scale);
        glBegin(GL_QUADS);
        glNormal3f(0, 0, 1);
        glTexCoord2f(0, 0);
        glVertex2f(-halfWidth, halfHeight);
        glTexCoord2f(1, 0);
        glVertex2f(halfWidth, halfHeight);
        glTexCoord2f(1, 1);
        glVertex2f(halfWidth, -halfHeight);
        glTexCoord2f(0, 1);
        glVertex2f(-halfWidth, -halfHeight);
        glEnd();
        glDisable(GL_TEXTURE_2D);
    }
    glFlush();
}

BOOL LogoWnd::OnEraseBkgnd(CDC*)
{
    return true;
}

void LogoWnd::OnPaint()
{
    CWnd::OnPaint();
    if (m_surface)
        m_surface->update();
}

void LogoWnd::OnSize(UINT type, int cx, int cy)
{
    // The surface follows the window's size and sets its viewport and
    // projection when it next paints.
    CWnd::OnSize(type, cx, cy);
}

void LogoWnd::StartClock()
{
    m_frequency = platform::PerformanceFrequency();
    m_lastTime = platform::PerformanceCounter();
}

void LogoWnd::OnShowWindow(BOOL show, UINT)
{
    if (show) {
        ReleaseCapture();
        StartClock();
        m_timerId = SetTimer(kAnimationTimer, kTickMilliseconds);
        return;
    }
    if (m_timerId)
        KillTimer(m_timerId);
    m_timerId = 0;
    m_dragging = false;
}

void LogoWnd::OnKillFocus(CWnd* newWindow)
{
    CWnd::OnKillFocus(newWindow);
    m_dragging = false;
}

void LogoWnd::OnTimer(std::uintptr_t id)
{
    if (id != kAnimationTimer)
        return;
    LogoPointer pointer;
    pointer.leftDown = platform::gui::leftButtonDown();
    const POINT screen = platform::gui::lastCursorPos();
    POINT client = screen;
    ScreenToClient(&client);
    pointer.cursor = CPoint(client.x, client.y);
    pointer.overWindow = platform::gui::windowUnderCursor() == this;
    RECT area;
    GetClientRect(&area);
    Animate(pointer, CSize(area.right - area.left, area.bottom - area.top));
}

std::int64_t LogoWnd::elapsedMilliseconds(std::int64_t now) const
{
    if (m_frequency <= 0)
        return 0;
    return (now - m_lastTime) * 1000 / m_frequency;
}

bool LogoWnd::Animate(const LogoPointer& pointer, CSize client)
{
    const std::int64_t now = platform::PerformanceCounter();
    // An empty client area turns nothing: the turns are fractions of it.
    const bool hasArea = client.cx > 0 && client.cy > 0;
    if (!m_dragging && pointer.leftDown && !m_buttonWasDown && pointer.overWindow) {
        m_dragging = true;
        m_lastTime = now;
        m_lastPoint = pointer.cursor;
    }
    if (m_dragging && !pointer.leftDown) {
        const std::int64_t elapsed = elapsedMilliseconds(now);
        if (elapsed == 0 || !hasArea) {
            m_scene->pitchSpeed = 0;
            m_scene->yawSpeed = 0;
        } else {
            const float dx = float(pointer.cursor.x - m_lastPoint.x);
            const float dy = float(pointer.cursor.y - m_lastPoint.y);
            m_scene->pitchSpeed = limitedSpeed(dy * 90 * 20 / (float(client.cy) * float(elapsed)));
            m_scene->yawSpeed = limitedSpeed(dx * 90 * 20 / (float(client.cx) * float(elapsed)));
        }
        m_dragging = false;
    }
    m_buttonWasDown = pointer.leftDown;

    bool changed = false;
    if (m_dragging) {
        if (hasArea) {
            const float dx = float(pointer.cursor.x - m_lastPoint.x);
            const float dy = float(pointer.cursor.y - m_lastPoint.y);
            changed = m_scene->Turn(dy * 90 / float(client.cy), dx * 90 / float(client.cx));
        }
        m_lastPoint = pointer.cursor;
        m_lastTime = now;
    } else {
        const std::int64_t elapsed = elapsedMilliseconds(now);
        m_lastTime = now;
        changed = m_scene->Turn(m_scene->pitchSpeed * float(elapsed) / 20, m_scene->yawSpeed * float(elapsed) / 20);
    }
    if (changed && GetSafeHwnd())
        Invalidate();
    return changed;
}

QImage LogoWnd::GrabFrame()
{
    return m_surface ? m_surface->grabFramebuffer() : QImage();
}

void LogoWnd::OnDestroy()
{
    if (m_surface && m_surface->makeCurrent()) {
        if (m_scene->quadric)
            gluDeleteQuadric(m_scene->quadric);
        deleteTexture(m_scene->ballTexture);
        deleteTexture(m_scene->logoTexture);
        m_surface->doneCurrent();
    }
    m_scene->quadric = nullptr;
    m_scene->surface = nullptr;
    m_surface.reset();
    CWnd::OnDestroy();
}
