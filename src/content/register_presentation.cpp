// The renderers, feedback players and interface widgets that scene files may name, and the
// game's own presentation: camera views, scenery, screen fit and small effects.
#include "content/component_registry.h"
#include "platform/feedback/feedback_player.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/keep_clear.h"
#include "platform/ui/pointer_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/safe_area.h"
#include "platform/ui/text_label.h"
#include "presentation/autorotate.h"
#include "presentation/box_worn_colours.h"
#include "presentation/camera_switcher.h"
#include "presentation/color_setter.h"
#include "presentation/environment_manager.h"
#include "presentation/resolution_handler.h"
#include "presentation/rotate_anim.h"
#include "presentation/scale_to_fit_screen.h"
#include "presentation/screen_fader.h"
#include "presentation/test_collision_check.h"
#include "presentation/turn_off_mesh_renderer.h"
#include "presentation/video_moments_control.h"

// Puts the platform's drawing, feedback and widget types in the same registry as the game's own
// presentation types. BuildNode then creates each by its type string, sets its fields through
// VisitFields and attaches it, in the order the node lists them. Nothing but the registry is
// passed in, so no scene has to exist yet.
void RegisterPresentationComponents(ComponentRegistry& r) {
    r.Register<MeshRenderer>();
    r.Register<SpriteRenderer>();
    r.Register<Light>();
    r.Register<FeedbackPlayer>();
    // Canvas, RectTransform and the widgets are separate entries. BuildNode adds just the
    // components a node lists, so a node that needs two of them must name both.
    r.Register<Canvas>();
    r.Register<RectTransform>();
    r.Register<SafeArea>();
    r.Register<SafeContent>();
    r.Register<KeepClear>();
    r.Register<TextLabel>();
    r.Register<Image>();
    r.Register<Button>();
    r.Register<PointerImage>();
    r.Register<EventSystem>();
    // From here on the types belong to the game, not the platform; one node may mix both kinds.
    r.Register<CameraSwitcher>();
    r.Register<EnvironmentManager>();
    r.Register<ResolutionHandler>();
    r.Register<ScaleToFitScreen>();
    r.Register<ScreenFader>();
    r.Register<ColorSetter>();
    r.Register<BoxWornColours>();
    r.Register<RotateAnim>();
    r.Register<Autorotate>();
    r.Register<TurnOffMeshRenderer>();
    r.Register<TestCollisionCheck>();
    r.Register<VideoMomentsControl>();
}
