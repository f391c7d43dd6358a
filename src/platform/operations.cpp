/*
 * Checks constant arguments written in data against an operation's parameters and words the
 * errors. CheckArguments compares the counts, then hands each pair to Mismatch, which returns an
 * empty string for a fit and asks EnumValue about enumerations. The call itself converts through
 * the same EnumValue, so both agree on what a name or number means.
 */
#include "platform/operations.h"

#include <cmath>
#include <cstdint>

namespace operation_args {

int EnumValue(const OperationParameter& param, const OperationArgument& arg) {
    if (arg.kind == OperationArgument::Kind::String) return ValueIn(param.names, arg.text).value_or(-1);
    // The range is tested before the cast, which is undefined for a double that does not fit an
    // int. The number must also have a name: 7 fails in a table of 0 and 1.
    if (arg.kind == OperationArgument::Kind::Number && arg.integer && arg.number >= 0 && arg.number < 256 &&
        NameIn(param.names, static_cast<int>(arg.number)))
        return static_cast<int>(arg.number);
    return -1;
}

std::string Mismatch(const OperationParameter& param, const OperationArgument& arg) {
    using Kind = OperationArgument::Kind;
    switch (param.type) {
        case ArgumentType::Bool: return arg.kind == Kind::Bool ? "" : "must be true or false";
        case ArgumentType::Int:
            if (arg.kind != Kind::Number || !arg.integer) return "must be a whole number";
            if (arg.number < INT32_MIN || arg.number > INT32_MAX) return "is out of the 32-bit range";
            return "";
        case ArgumentType::Float:
            if (arg.kind != Kind::Number) return "must be a number";
            // Rejects NaN and infinity too; 1e30 lies inside a float's range, so the later cast
            // cannot overflow.
            if (!std::isfinite(arg.number) || std::abs(arg.number) > 1e30) return "must be a number of sensible size";
            return "";
        case ArgumentType::String: return arg.kind == Kind::String ? "" : "must be a string";
        case ArgumentType::Enum: {
            if (EnumValue(param, arg) >= 0) return "";
            std::string names;
            for (const EnumName& n : param.names) names += (names.empty() ? "\"" : ", \"") + std::string(n.name) + "\"";
            return "must be one of " + names;
        }
    }
    return "has an unknown parameter type";
}

}  // namespace operation_args

std::vector<OperationFinder::ArgumentProblem> OperationFinder::CheckArguments(const OperationArguments& args) const {
    // A wrong count is reported alone, for example: "Show" takes 2 arguments (string, float), 1
    // given. Past this point one index fits both lists.
    if (args.size() != m_parameters.size()) {
        std::string types;
        for (const OperationParameter& p : m_parameters) types += (types.empty() ? "" : ", ") + std::string(p.typeName);
        return {{"", "\"" + m_name + "\" takes " + std::to_string(m_parameters.size()) + " argument" +
                         (m_parameters.size() == 1 ? "" : "s") + (types.empty() ? "" : " (" + types + ")") + ", " +
                         std::to_string(args.size()) + " given"}};
    }
    std::vector<ArgumentProblem> problems;
    for (size_t i = 0; i < args.size(); ++i)
        if (std::string why = operation_args::Mismatch(m_parameters[i], args[i]); !why.empty())
            problems.push_back({"/" + std::to_string(i), why});
    return problems;
}
