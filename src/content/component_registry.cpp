/*
 * Builds the one table that turns component type names from scene files into factories. The first
 * call of Game() fills it, partly with types registered right here and partly through one function
 * per module, and later calls return the same object. A type that neither route registers cannot
 * be created by name: Create returns null for it.
 */
#include "content/component_registry.h"

#include "flow/ad_play_sequence_system.h"
#include "flow/counters.h"
#include "flow/game_manager.h"
#include "flow/level_load_system.h"
#include "flow/level_manager.h"
#include "flow/persistant_object.h"
#include "flow/simple_save_system.h"
#include "platform/physics.h"
#include "publisher/pelra_manager.h"

// Each platform module registers its own components.
void RegisterCameraComponents(ComponentRegistry& r);
// These functions are declared here and not in a header, so each parameter list must match its
// definition or the program fails to link.
void RegisterAnimatorComponents(ComponentRegistry& r);
void RegisterPresentationComponents(ComponentRegistry& r);
void RegisterBoxComponents(ComponentRegistry& r);
void RegisterPlacingShelfComponents(ComponentRegistry& r);
void RegisterPlacingPlacerComponents(ComponentRegistry& r);
void RegisterUIComponents(ComponentRegistry& r);
void RegisterShowcaseComponents(ComponentRegistry& r);
void RegisterRewardComponents(ComponentRegistry& r);
void RegisterSpecialComponents(ComponentRegistry& r);

const ComponentRegistry& ComponentRegistry::Game() {
    static const ComponentRegistry registry = [] {
        ComponentRegistry r;
        // The order of the calls matters only when two types share a kTypeName: the later one then
        // replaces the earlier.
        r.Register<GameManager>();
        r.Register<PersistantObject>();
        r.Register<LevelLoadSystem>();
        r.Register<SimpleSaveSystem>();
        r.Register<ScoreManager>();
        r.Register<CoinManager>();
        r.Register<GemManager>();
        r.Register<PelraManager>();
        r.Register<AdPlaySequenceSystem>();
        r.Register<BoxCollider>();
        r.Register<SphereCollider>();
        r.Register<CapsuleCollider>();
        r.Register<CylinderCollider>();
        r.Register<Rigidbody>();
        RegisterCameraComponents(r);
        RegisterAnimatorComponents(r);
        RegisterPresentationComponents(r);
        RegisterBoxComponents(r);
        RegisterPlacingShelfComponents(r);
        RegisterPlacingPlacerComponents(r);
        RegisterUIComponents(r);
        RegisterShowcaseComponents(r);
        RegisterRewardComponents(r);
        RegisterSpecialComponents(r);
        r.Register<LevelManager>();
        return r;
    }();
    return registry;
}
