#include "placing/food_placer_raycast.h"

#include <initializer_list>

#include "box/food_item.h"
#include "box/food_item_set.h"
#include "box/lunch_box.h"
#include "box/lunch_box_part.h"
#include "box/perfection_checker.h"
#include "box/placement_point.h"
#include "flow/ad_play_sequence_system.h"
#include "flow/events/tags_and_layers.h"
#include "flow/simple_save_system.h"
#include "placing/three_d_scroll_bar.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/layers.h"
#include "platform/physics.h"
#include "platform/ui/rect_transform.h"

namespace {

// The component of the thing that was hit: on the collider's object, or above it when the
// collider is one of several shapes under it.
template <class T>
T* HitComponent(const RaycastHit& hit) {
    return hit.gameObject().GetComponentInParent<T>();
}

// The box part a collider belongs to; every collider of a box carries its own tag.
bool HitPartIs(const RaycastHit& hit, std::initializer_list<LunchBoxParts> parts) {
    const LunchBoxPart* part = hit.gameObject().GetComponent<LunchBoxPart>();
    if (!part) return false;
    for (LunchBoxParts p : parts)
        if (part->Part() == p) return true;
    return false;
}

}  // namespace

void FoodPlacerRaycast::VisitFields(FieldVisitor& v) {
    v.Field("m_RayDistance", m_RayDistance);
    v.Field("m_LunchBox_layer", m_LunchBox_layer);
    v.Field("m_ThreeDScrollBar_layer", m_ThreeDScrollBar_layer);
    v.Field("m_PlacementPoint_layer", m_PlacementPoint_layer);
    v.Field("m_PerfectionChecker_layer", m_PerfectionChecker_layer);
    v.Field("m_FoodItem_layer", m_FoodItem_layer);
    v.Field("m_FoodItemSet_layer", m_FoodItemSet_layer);
    v.Field("handImage", handImage);
    v.Field("m_ScrollOffset", m_ScrollOffset);
    v.Field("m_ScroolSpeed", m_ScroolSpeed);
    v.Field("ScrollBarCamera", ScrollBarCamera);
}

void FoodPlacerRaycast::OnActivate() {
    // Order matters within one event: release selects before the scroll record is cleared, and a
    // tap starts the record before the lid ray runs.
    Listen<&FoodPlacerRaycast::Raycast_ToPlaceFoodItems>(PlayerInputEvents::s_OnUserTapandHoldingInp_event);
    Listen<&FoodPlacerRaycast::Raycast_ToSelectFoodItemSet>(PlayerInputEvents::s_OnUserReleasedInp_event);
    Listen<&FoodPlacerRaycast::InitialScrollTap>(PlayerInputEvents::s_OnUserTapInp_event);
    Listen<&FoodPlacerRaycast::Raycast_ToScrollThreeDScrollBar>(PlayerInputEvents::s_OnMouseXDrag_event);
    Listen<&FoodPlacerRaycast::ClearScrollPos>(PlayerInputEvents::s_OnUserReleasedInp_event);
    Listen<&FoodPlacerRaycast::Raycast_ToControlLunchBox>(PlayerInputEvents::s_OnUserTapInp_event);
    Listen<&FoodPlacerRaycast::Raycast_PlacementPoints>(PlayerInputEvents::s_OnUserTapandHoldingInp_event);
    Listen<&FoodPlacerRaycast::Raycast_PerfectionChecker>(PlayerInputEvents::s_OnUserTapandHoldingInp_event);
    Listen<&FoodPlacerRaycast::Raycast_FoodItems>(PlayerInputEvents::s_OnUserTapandHoldingInp_FixedUpdate_event);
}

void FoodPlacerRaycast::OnFrame() {
    GameObject* hand = handImage.Get();
    if (!hand) return;
    if (RectTransform* rect = hand->GetComponent<RectTransform>()) rect->SetScreenPosition(Input::mousePosition());
}

bool FoodPlacerRaycast::Cast(const Camera* camera, const std::vector<std::string>& layers, RaycastHit& hit) const {
    if (!camera) return false;
    const auto ray = camera->ScreenPointToRay(Input::mousePosition());
    return Physics::Raycast(ray.origin, ray.direction, hit, m_RayDistance, Layers::GetMask(layers));
}

glm::vec3 FoodPlacerRaycast::GetWorldSnapPos() const {
    const Camera* camera = Camera::main();
    // Without a main camera the result no longer depends on the pointer, so a press then records
    // no movement and does not count as a scroll.
    if (!camera) return transform().position();
    const Transform& view = camera->transform();
    // The dot product measures depth along the viewing direction, not the straight distance to the
    // object. An object 10 units ahead and 3 to the side has depth 10, and that depth holds for
    // every pointer position, which keeps the results on one plane.
    const float depth = glm::dot(transform().position() - view.position(), view.forward());
    const glm::vec2 pointer = Input::mousePosition();
    return camera->ScreenToWorldPoint({pointer.x, pointer.y, depth});
}

void FoodPlacerRaycast::Raycast_ToPlaceFoodItems() {
    RaycastHit hit;
    if (!Cast(Camera::main(), m_LunchBox_layer, hit)) return;
    // The snap position, not the hit point: the trail stays on one plane whatever lies in the box.
    if (HitPartIs(hit, {LunchBoxParts::BoxInsideGround})) s_OnLunchBoxInsideGround_Hit_event.Raise(GetWorldSnapPos());
}

void FoodPlacerRaycast::Raycast_PlacementPoints() {
    RaycastHit hit;
    if (!Cast(Camera::main(), m_PlacementPoint_layer, hit)) return;
    PlacementPoint* point = HitComponent<PlacementPoint>(hit);
    if (!point) return;
    // The position is that of the collider's object, while the component may sit on a parent. It
    // goes out before the point itself, and neither is raised when the component is missing.
    s_OnPlacementPoint_Pos_event.Raise(hit.gameObject().transform().position());
    s_OnPlacementPoint_hit_event.Raise(point);
}

void FoodPlacerRaycast::Raycast_PerfectionChecker() {
    RaycastHit hit;
    if (!Cast(Camera::main(), m_PerfectionChecker_layer, hit)) return;
    PerfectionChecker* checker = HitComponent<PerfectionChecker>(hit);
    if (!checker) return;
    // Stored before the call, so code reached from it can already read the region. It is not
    // cleared when the pointer moves away.
    perfectionChecker_ref = checker;
    checker->CallPerfectioCheckerEvent(checker);
}

void FoodPlacerRaycast::Raycast_FoodItems() {
    RaycastHit hit;
    if (!Cast(Camera::main(), m_FoodItem_layer, hit)) return;
    if (FoodItem* item = HitComponent<FoodItem>(hit)) s_FoodItem_Hit_event.Raise(item);
}

void FoodPlacerRaycast::InitialScrollTap() {
    // Starts each press with exactly one position. That single entry marks a press that has not
    // scrolled, and RecordScrollPos refuses to work without it.
    m_ScrollPos.clear();
    m_ScrollPos.push_back(GetWorldSnapPos());
}

void FoodPlacerRaycast::ClearScrollPos() { m_ScrollPos.clear(); }

void FoodPlacerRaycast::RecordScrollPos() {
    // Only during a press (the tap put the first position in), and at most two more.
    if (m_ScrollPos.empty() || m_ScrollPos.size() > 2) return;
    const glm::vec3 position = GetWorldSnapPos();
    // Distance is measured from the last recorded position, not from the previous frame, so slow
    // drags add up. With the default 0.125, a pointer 0.1 away is ignored and one 0.2 away is
    // recorded.
    if (glm::distance(position, m_ScrollPos.back()) <= m_ScrollOffset) return;
    m_ScrollPos.push_back(position);
    // Raised for each added position, so up to twice per press: when the record grows from one to
    // two and from two to three.
    s_ScrollStarted_event.Raise();
}

bool FoodPlacerRaycast::ShelfCameraToTake() const {
    if (ScrollBarCamera.Get() != Camera::main()) return false;  // taken already
    return Engine::Get().FindObjectOfType<ThreeDScrollBar>(
               [](const ThreeDScrollBar& shelf) { return shelf.ThreeDScrollCamera() != nullptr; }) != nullptr;
}

void FoodPlacerRaycast::Raycast_ToScrollThreeDScrollBar(float mouseX) {
    if (!ScrollBarCamera) ScrollBarCamera = Camera::main();
    // The drag comes every frame, pressed or not. Without a press (no scroll record) a hit could
    // only hand the ray over to a shelf's own camera; with no such hand-over to come, whether the
    // pointer is over the shelf changes nothing, and no ray is cast.
    if (m_ScrollPos.empty() && !ShelfCameraToTake()) return;
    RaycastHit hit;
    if (!Cast(ScrollBarCamera.Get(), m_ThreeDScrollBar_layer, hit)) return;
    if (hit.gameObject().layer() != Layers::NameToLayer(TagsAndLayers::ThreeDScrollBar_layer)) return;
    ThreeDScrollBar* shelf = HitComponent<ThreeDScrollBar>(hit);
    if (!shelf) return;

    RecordScrollPos();
    if (ScrollBarCamera.Get() == Camera::main())
        if (Camera* own = shelf->ThreeDScrollCamera()) ScrollBarCamera = own;
    if (!HasScrolled()) return;

    Transform& root = shelf->transform();
    glm::vec3 position = root.position();
    position.x += m_ScroolSpeed * mouseX * static_cast<float>(Engine::Get().deltaTime());
    position.x = glm::clamp(position.x, -shelf->negativeXclamp(), 0.0f);
    root.SetPosition(position);
}

void FoodPlacerRaycast::Raycast_ToSelectFoodItemSet() {
    const Camera* camera = Camera::main();
    if (!camera) return;
    // The box and the food in it are cast too: a set behind them (a finger lifted over the box)
    // is not the one under the finger.
    RaycastHit hit;
    const auto ray = camera->ScreenPointToRay(Input::mousePosition());
    const uint32_t mask = Layers::GetMask(m_FoodItemSet_layer) | Layers::GetMask(m_LunchBox_layer) | Layers::GetMask(m_FoodItem_layer);
    if (!Physics::Raycast(ray.origin, ray.direction, hit, m_RayDistance, mask)) return;
    if (!(Layers::GetMask(m_FoodItemSet_layer) & (1u << hit.gameObject().layer()))) return;
    FoodItemSet* set = HitComponent<FoodItemSet>(hit);
    if (!set || HasScrolled()) return;
    if (set->IsSelected()) {
        set->UnSelectFoodItemSet();
        s_OnFoodItemSet_UnSelected_event.Raise(set);
    } else {
        set->SelectFoodItemSet();
        s_OnFoodItemSet_Selected_event.Raise(set);
    }
}

void FoodPlacerRaycast::Raycast_ToControlLunchBox() {
    RaycastHit hit;
    if (!Cast(Camera::main(), m_LunchBox_layer, hit)) return;
    if (!HitPartIs(hit, {LunchBoxParts::LidBody, LunchBoxParts::LidLock})) return;
    if (LunchBox* box = HitComponent<LunchBox>(hit)) OpenBox(*box);
}

void FoodPlacerRaycast::OpenBox(LunchBox& box) {
    // A box opens only from StartClosed, so taps on the lid in later states do nothing.
    if (box.State != LunchBoxState::StartClosed) return;
    AdPlaySequenceSystem* ads = AdPlaySequenceSystem::Instance();
    if (!ads->ShowAds || SimpleSaveSystem::Instance()->CurrentGlobalLvlNum() <= 1) {
        box.ChangeState(LunchBoxState::Open, 0.0f);
        return;
    }
    // A second tap while the interstitial is being offered must not offer another one.
    if (m_OpeningBox.Get() == &box) return;
    // Marked before the sequence starts, so the reset in the callback cannot come first and leave
    // the box marked.
    m_OpeningBox = &box;
    Ref<LunchBox> target(&box);
    Ref<FoodPlacerRaycast> self(this);
    ads->StartRoutine(ads->AdSequenceInter_ActionCompleted("openBox", [target, self] {
        // The two references are checked separately: the box still opens when this component is
        // gone, and the mark is removed when the box is gone.
        if (FoodPlacerRaycast* s = self.Get()) s->m_OpeningBox.Reset();
        if (LunchBox* b = target.Get()) b->ChangeState(LunchBoxState::Open, 0.0f);
    }));
}
