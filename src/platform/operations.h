#pragma once
// Named operations of a component, for bindings made in data: button clicks, animation clip
// events. A component lists them in VisitOperations:
//   void VisitOperations(OperationVisitor& v) override { v.Operation("NextButtonClicked", [this] { NextButtonClicked(); }); }
#include <functional>
#include <string>

class OperationVisitor {
public:
    virtual ~OperationVisitor() = default;
    virtual void Operation(const char* name, const std::function<void()>& run) = 0;
};

// Finds an operation by name on one component.
class OperationFinder final : public OperationVisitor {
public:
    explicit OperationFinder(std::string name) : m_name(std::move(name)) {}
    void Operation(const char* name, const std::function<void()>& run) override {
        if (!m_found && m_name == name) m_found = run;
    }
    const std::function<void()>& found() const { return m_found; }

private:
    std::string m_name;
    std::function<void()> m_found;
};
