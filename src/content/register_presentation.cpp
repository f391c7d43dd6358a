// The renderers, feedback players and interface widgets that scene files may name.
#include "content/component_registry.h"
#include "platform/feedback/feedback_player.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

void RegisterPresentationComponents(ComponentRegistry& r) {
    r.Register<MeshRenderer>();
    r.Register<SpriteRenderer>();
    r.Register<Light>();
    r.Register<FeedbackPlayer>();
    r.Register<Canvas>();
    r.Register<RectTransform>();
    r.Register<TextLabel>();
    r.Register<Image>();
    r.Register<Button>();
    r.Register<PointerImage>();
    r.Register<EventSystem>();
}
