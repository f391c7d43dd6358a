/*
 * Builds a small level in the constructor and leaves its parts public, so a test can add outlines
 * and items, script input and play frames on the inherited engine. Outline fills the driver's
 * layers and Item puts items under a separate parent; OpenBox then activates the layers, plays a
 * frame and raises the Opened event. PixelOf turns world points into pixels a script can press,
 * and AimTint and AimShown read back what the hand shows. The input source and log listeners are
 * process-wide, so the destructor undoes both registrations.
 */
#pragma once
// A headless special level in code: managers, a camera looking straight down at the table, the
// player's input driven by a script, the hand (placer, ray caster, mover), a box with a layer
// driver whose outlines are given per test, and items lying beside it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flow/ad_play_sequence_system.h"
#include "flow/events/box_events.h"
#include "flow/events/tags_and_layers.h"
#include "flow/game_manager.h"
#include "flow/simple_save_system.h"
#include "placing/player_input.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/joystick.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/screen.h"
#include "publisher/pelra_manager.h"
#include "special/inside_box_placement_colliders.h"
#include "special/placement_collider.h"
#include "special/special_item.h"
#include "special/special_item_mover.h"
#include "special/special_item_placer.h"
#include "special/special_item_placer_raycast.h"
#include "support/headless_world.h"

class SpecialWorld : public HeadlessWorld {
public:
    static constexpr float kHandHeight = 2.0f;

    SpecialWorld() {
        Screen::ResetToDefault();
        Input::Reset();
        Input::SetSource(script);
        // The store goes in before the managers are added, so a component that reads saved keys
        // finds it in place.
        OpenSave();
        GameObject& managers = engine.CreateObject("Managers");
        managers.AddComponent<GameManager>();
        ads = &managers.AddComponent<AdPlaySequenceSystem>();
        managers.AddComponent<SimpleSaveSystem>();
        managers.AddComponent<PelraManager>();
        // Registered under `this`, the key the destructor uses to remove it.
        Log::AddListener(this, [this](const std::string& message, const std::string&, LogType) {
            const std::string prefix = "PelraInterstitials.Show location=";
            // rfind from position 0 matches the prefix only at the start of the message. The word
            // up to the next space is kept, so "...location=Abc x=1" gives "Abc"; with no space
            // after it, the rest of the message is taken.
            if (message.rfind(prefix, 0) == 0)
                adLocations.push_back(message.substr(prefix.size(), message.find(' ', prefix.size()) - prefix.size()));
        });

        GameObject& view = engine.CreateObject("MainCamera");
        view.tag = "MainCamera";
        view.transform().SetLocalPosition({0.0f, 10.0f, 0.0f});
        view.transform().SetLocalRotation(glm::quat(glm::radians(glm::vec3(90.0f, 0.0f, 0.0f))));
        camera = &view.AddComponent<Camera>();

        GameObject& player = engine.CreateObject("Player");
        input = &player.AddComponent<PlayerInput>();
        joystick = &player.AddComponent<Joystick>();
        input->m_Joystick = joystick;

        GameObject& handObj = engine.CreateObject("Hand");
        handObj.transform().SetLocalPosition({0.0f, kHandHeight, 0.0f});
        hand = &handObj.AddComponent<SpecialItemPlacer>();
        ray = &handObj.AddComponent<SpecialItemPlacerRaycast>();
        // The masks name the same layers that Item and Outline set on their objects. Change a name
        // in one place only and the mask no longer covers those objects.
        ray->specialItem_Layer = {TagsAndLayers::SpecialItem_layer};
        ray->placementCollider_layer = {"PlacementCollider"};
        mover = &handObj.AddComponent<SpecialItemMover>();
        // The fields for the negative sides also take +3, not -3.
        mover->xClamp_Positive = mover->xClamp_Negative = 3.0f;
        mover->ZClamp_Positive = mover->zClamp_Negative = 3.0f;
        // Dot is a child of Aim, so switching Aim off hides both. AimShown therefore looks only at
        // the object that holds the mesh renderer.
        GameObject& aim = handObj.CreateChild("Aim");
        hand->ThreeDDottedAim_MR = &aim.AddComponent<MeshRenderer>();
        hand->sprite_RR = &aim.CreateChild("Dot").AddComponent<SpriteRenderer>();

        // The box stands at z = 2 and outlines are placed relative to it: one given (0, 0, 0) lies
        // at world (0, 0, 2). Items hang under `home`, which gets no such offset.
        GameObject& boxObj = engine.CreateObject("Box");
        boxObj.transform().SetLocalPosition({0.0f, 0.0f, 2.0f});
        holder = &boxObj.CreateChild("Holder");
        layersObj = &boxObj.CreateChild("Layers");
        // Inactive until OpenBox, so a test can finish the layers before the driver goes to work
        // on them.
        layersObj->SetActive(false);
        driver = &layersObj->AddComponent<InsideBoxPlacementColliders>();
        driver->specialItemsHolder = holder;

        home = &engine.CreateObject("Items");
        home->AddComponent<SpecialItemsSetting>();
    }
    ~SpecialWorld() {
        // The listener writes to adLocations through `this`. Removing it here, while the members
        // still exist, keeps messages logged during the engine's teardown from reaching a
        // destroyed vector.
        Log::RemoveListener(this);
        Input::Reset();
    }

    // An outline of `type` in layer `layer` (index) with code `code`, at a spot on the box floor.
    PlacementCollider& Outline(size_t layer, int code, SpecialItemType type, glm::vec3 at) {
        while (driver->itemLayers.size() <= layer) driver->itemLayers.emplace_back().State = SIPLayerState::LayerNotCompleted;
        // Taken after the loop has grown the list: index 2 on an empty list makes three layers,
        // the first two still without outlines.
        SIPLayer& l = driver->itemLayers[layer];
        // The code belongs to the whole layer and the latest call sets it, while an outline keeps
        // the code it was made with. Calls with 1 and then 2 leave the layer at 2 and its first
        // outline at 1, so pass one code per layer.
        l.LayerCode.Code = code;
        GameObject& o = layersObj->CreateChild("Outline" + std::to_string(layer) + "_" + std::to_string(l.PlacementColliders.size()));
        o.SetLayer(Layers::NameToLayer("PlacementCollider"));
        o.transform().SetLocalPosition(at);
        o.transform().SetLocalScale(glm::vec3(0.8f));
        auto& c = o.AddComponent<BoxCollider>();
        c.size = glm::vec3(1.0f);
        // The size is written after the component was added, so the shape is refreshed to take it
        // up.
        c.RefreshShape();
        c.SetTrigger(true);
        auto& outline = o.AddComponent<PlacementCollider>();
        o.AddComponent<PlacementLayerCode>().layerCode.Code = code;
        o.AddComponent<SpecialItemMarker>().type = type;
        l.PlacementColliders.emplace_back(&outline);
        return outline;
    }

    SpecialItem& Item(const std::string& name, SpecialItemType type, int code, glm::vec3 at) {
        GameObject& o = home->CreateChild(name);
        o.SetLayer(Layers::NameToLayer(TagsAndLayers::SpecialItem_layer));
        o.transform().SetLocalPosition(at);
        o.transform().SetLocalRotation(glm::quat(glm::radians(glm::vec3(0.0f, 30.0f, 0.0f))));
        o.transform().SetLocalScale(glm::vec3(0.5f));
        auto& c = o.AddComponent<BoxCollider>();
        c.size = glm::vec3(1.0f);
        c.RefreshShape();
        auto& item = o.AddComponent<SpecialItem>();
        item.type = type;
        o.AddComponent<PlacementLayerCode>().layerCode.Code = code;
        auto& sizes = o.AddComponent<SpecialItemTransforms>();
        // Equal to the scale set on the transform above, so laying the item down leaves its size
        // alone; the picked scale differs, so the scale shows which of the two was applied.
        sizes.unpickedScale = glm::vec3(0.5f);
        sizes.pickedScale = glm::vec3(0.7f);
        return item;
    }

    // Shows the layers and starts the layer sequence, as the box does when its lid has opened.
    void OpenBox() {
        layersObj->SetActive(true);
        // Lets the newly active driver and outlines run a frame before Opened is raised.
        Frames(1);
        LunchBoxEvents::s_OnStateChanged_event.Raise(LunchBoxState::Opened);
    }

    glm::vec2 PixelOf(const glm::vec3& world) const {
        const glm::vec3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    glm::vec2 PixelOf(const Component& c) const { return PixelOf(c.transform().position()); }

    // Gives -1 in all four channels when no colour was set, a value no real tint has, so a
    // comparison with an expected colour fails plainly.
    glm::vec4 AimTint() const {
        MaterialPropertyBlock block;
        hand->ThreeDDottedAim_MR->GetPropertyBlock(block);
        return block.GetColor("_Color").value_or(glm::vec4(-1.0f));
    }
    bool AimShown() const { return hand->ThreeDDottedAim_MR->gameObject().activeSelf(); }

    // The earliest frame still open to scripted input: after 10 frames it is 11.
    int64_t next() const { return engine.frameCount() + 1; }

    std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
    // These pointers are set by the constructor and refer to objects the engine owns; nothing here
    // deletes them.
    AdPlaySequenceSystem* ads = nullptr;
    Camera* camera = nullptr;
    PlayerInput* input = nullptr;
    Joystick* joystick = nullptr;
    SpecialItemPlacer* hand = nullptr;
    SpecialItemPlacerRaycast* ray = nullptr;
    SpecialItemMover* mover = nullptr;
    GameObject* holder = nullptr;
    GameObject* layersObj = nullptr;
    InsideBoxPlacementColliders* driver = nullptr;
    GameObject* home = nullptr;
    std::vector<std::string> adLocations;
};
