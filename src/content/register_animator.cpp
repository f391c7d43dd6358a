/*
 * Adds Animator to the component registry that the caller passes in.
 */
#include "content/component_registry.h"
#include "content/controller_loader.h"
#include "platform/animator.h"

void RegisterAnimatorComponents(ComponentRegistry& r) { r.Register<Animator>(); }
