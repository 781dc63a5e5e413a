/*
 * Walks the arguments once, parting the directory option from the rest. The caller's list is
 * replaced only when the whole walk succeeds, so a refusal leaves it untouched.
 */
#include "common/directory_option.h"

namespace common {

namespace {

std::string usageLine(std::string_view program, const std::string &what)
{
    const std::string name(program);
    return name + ": " + what + "; try '" + name + " --help'";
}

} // namespace

DirectoryOption takeDirectoryOption(std::vector<std::string> &arguments, std::string_view program)
{
    DirectoryOption taken;
    const std::string joined = std::string(directoryOption) + "=";
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        std::optional<std::string> named;
        if (argument == directoryOption) {
            if (i + 1 == arguments.size()) {
                taken.refusal = usageLine(program, std::string(directoryOption) + " needs a directory");
                return taken;
            }
            // The next argument is taken whatever it looks like: "--directory --help" names a
            // directory called "--help".
            named = arguments[++i];
        } else if (argument.starts_with(joined)) {
            named = argument.substr(joined.size());
        } else {
            rest.push_back(argument);
            continue;
        }
        // On this refusal the first directory is still set in the result, so a caller has to look
        // at the refusal first.
        if (taken.directory) {
            taken.refusal = usageLine(program, std::string(directoryOption) + " goes once");
            return taken;
        }
        // Reached by "--directory=" as well as by an empty argument after the option.
        if (named->empty()) {
            taken.refusal = usageLine(program, std::string(directoryOption) + " needs a directory");
            return taken;
        }
        taken.directory = std::move(named);
    }
    arguments = std::move(rest);
    return taken;
}

} // namespace common
