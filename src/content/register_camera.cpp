/*
 * Registers the camera components, the joystick and the box framing on the caller's registry.
 * CameraBrain comes in through another class's header, as no include bears its name.
 */
#include "content/component_registry.h"
#include "platform/camera.h"
#include "platform/joystick.h"
#include "platform/virtual_camera.h"
#include "presentation/box_framing.h"

void RegisterCameraComponents(ComponentRegistry& r) {
    r.Register<Camera>();
    r.Register<VirtualCamera>();
    r.Register<CameraBrain>();
    r.Register<Joystick>();
    r.Register<BoxFraming>();
}
