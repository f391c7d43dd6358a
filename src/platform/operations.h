#pragma once
// Named operations of a component, for bindings made in data: button clicks, animation clip
// events. A component lists them in VisitOperations:
//   void VisitOperations(OperationVisitor& v) override {
//       v.Operation("NextButtonClicked", [this] { NextButtonClicked(); });
//       v.Operation("ShowDisplayUIScreen", this, &UIManager::ShowDisplayUIScreen);  // takes arguments
//   }
// An operation with parameters is bound with constant arguments written in the data
// ("arguments": ["WinScreen", 0.5, true]); each argument is checked against the parameter's type
// when the scene is built, so a click never meets a wrong count or type.
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/enum_names.h"

// A constant written in data for one parameter: true/false, a number or a string.
struct OperationArgument {
    enum class Kind { Bool, Number, String };
    Kind kind = Kind::Bool;
    bool boolean = false;
    double number = 0.0;
    bool integer = false;  // the number was written without a fraction
    std::string text;

    static OperationArgument Bool(bool b) { return {Kind::Bool, b, 0.0, false, {}}; }
    static OperationArgument Number(double n, bool isInteger) { return {Kind::Number, false, n, isInteger, {}}; }
    static OperationArgument String(std::string s) { return {Kind::String, false, 0.0, false, std::move(s)}; }
};

enum class ArgumentType { Int, Float, Bool, String, Enum };

struct OperationParameter {
    ArgumentType type = ArgumentType::Int;
    const char* typeName = "int";  // as error messages name it
    EnumNameTable names;  // enumerations: the names of its values
};

using OperationArguments = std::vector<OperationArgument>;

namespace operation_args {

// Why `arg` cannot be given to `param`; empty when it can.
std::string Mismatch(const OperationParameter& param, const OperationArgument& arg);
// The enumeration value an argument names (by name, or by number); -1 when none.
int EnumValue(const OperationParameter& param, const OperationArgument& arg);

template <class T>
OperationParameter ParameterOf() {
    if constexpr (std::is_same_v<T, bool>) return {ArgumentType::Bool, "bool", {}};
    else if constexpr (std::is_enum_v<T>) return {ArgumentType::Enum, "value name", NamesOf<T>()};
    else if constexpr (std::is_integral_v<T>) return {ArgumentType::Int, "int", {}};
    else if constexpr (std::is_floating_point_v<T>) return {ArgumentType::Float, "float", {}};
    else {
        static_assert(std::is_same_v<T, std::string>, "operations take bool, int, float, string or enumeration parameters");
        return {ArgumentType::String, "string", {}};
    }
}

template <class T>
T Convert(const OperationParameter& param, const OperationArgument& arg) {
    if constexpr (std::is_same_v<T, bool>) return arg.boolean;
    else if constexpr (std::is_enum_v<T>) return static_cast<T>(EnumValue(param, arg));
    else if constexpr (std::is_arithmetic_v<T>) return static_cast<T>(arg.number);
    else return arg.text;
}

}  // namespace operation_args

class OperationVisitor {
public:
    using Invoker = std::function<void(const OperationArguments&)>;

    virtual ~OperationVisitor() = default;
    // An operation with parameters; `run` is only ever called with arguments that fit them.
    virtual void Operation(const char* name, const std::vector<OperationParameter>& parameters, const Invoker& run) = 0;

    void Operation(const char* name, const std::function<void()>& run) {
        static const std::vector<OperationParameter> none;
        Operation(name, none, [run](const OperationArguments&) { run(); });
    }

    // A member function whose parameters are bool, int, float, string or enumerations.
    template <class C, class R, class... A>
    void Operation(const char* name, C* self, R (C::*method)(A...)) {
        static const std::vector<OperationParameter> parameters = {operation_args::ParameterOf<std::decay_t<A>>()...};
        Operation(name, parameters,
                  [self, method](const OperationArguments& args) { Call(self, method, args, std::index_sequence_for<A...>{}); });
    }

    // A function of the given parameter types: `v.Operation<std::string>("Show", [this](const std::string& s) { ... })`.
    template <class... A, class F>
    requires(sizeof...(A) > 0) void Operation(const char* name, F fn) {
        static const std::vector<OperationParameter> parameters = {operation_args::ParameterOf<A>()...};
        Operation(name, parameters, [fn](const OperationArguments& args) { CallFn<A...>(fn, args, std::index_sequence_for<A...>{}); });
    }

private:
    template <class... A, class F, size_t... I>
    static void CallFn(const F& fn, const OperationArguments& args, std::index_sequence<I...>) {
        static const std::vector<OperationParameter> parameters = {operation_args::ParameterOf<A>()...};
        fn(operation_args::Convert<A>(parameters[I], args[I])...);
    }
    template <class C, class R, class... A, size_t... I>
    static void Call(C* self, R (C::*method)(A...), const OperationArguments& args, std::index_sequence<I...>) {
        static const std::vector<OperationParameter> parameters = {operation_args::ParameterOf<std::decay_t<A>>()...};
        (self->*method)(operation_args::Convert<std::decay_t<A>>(parameters[I], args[I])...);
    }
};

// Finds an operation by name on one component.
class OperationFinder final : public OperationVisitor {
public:
    using OperationVisitor::Operation;
    explicit OperationFinder(std::string name) : m_name(std::move(name)) {}
    void Operation(const char* name, const std::vector<OperationParameter>& parameters, const Invoker& run) override {
        if (!m_found && m_name == name) {
            m_found = run;
            m_parameters = parameters;
        }
    }
    bool found() const { return static_cast<bool>(m_found); }
    const Invoker& invoker() const { return m_found; }
    const std::vector<OperationParameter>& parameters() const { return m_parameters; }
    struct ArgumentProblem {
        std::string at;  // "" for the count, "/1" for the second argument
        std::string what;
    };
    // Why `args` do not fit the operation found; empty when they fit.
    std::vector<ArgumentProblem> CheckArguments(const OperationArguments& args) const;

private:
    std::string m_name;
    Invoker m_found;
    std::vector<OperationParameter> m_parameters;
};
