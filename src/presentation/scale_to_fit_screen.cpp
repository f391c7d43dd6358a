/*
 * Sizes the sprite once from the camera's orthographic extent and the screen's shape, leaving the
 * scale alone if any input is missing or not positive.
 */
#include "presentation/scale_to_fit_screen.h"

#include "platform/camera.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/render/sprite_renderer.h"
#include "platform/screen.h"

void ScaleToFitScreen::VisitFields(FieldVisitor& v) { v.Field("cam", cam); }

void ScaleToFitScreen::OnFirstFrame() {
    sr = gameObject().GetComponent<SpriteRenderer>();
    const Camera* camera = cam ? cam.Get() : Camera::main();
    if (!sr || !camera || Screen::height() <= 0) return;
    const glm::vec2 size = sr->size;
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    // orthographicSize is half the view's height: 5 on a 1080 by 1920 screen gives 10 by 5.625
    // units.
    const float h = 2.0f * camera->orthographicSize;
    const float w = h * static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
    transform().SetLocalScale({w / size.x, h / size.y, 1.0f});
}
