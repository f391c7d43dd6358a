#pragma once
// A layer below the game that takes part in every physics step of the engine (the physics world).
// It registers with Engine::AddStepSystem and leaves with RemoveStepSystem.
class StepSystem {
public:
    virtual void Simulate(double step) = 0;  // after every component's OnPhysicsStep
    virtual void DispatchTriggers() = 0;  // after Simulate: trigger enter, stay and exit

protected:
    ~StepSystem() = default;
};
