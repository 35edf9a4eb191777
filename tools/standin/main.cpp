// zorbel-standin [--port N] [--promo-folder DIR] [--remote-config FILE.json] [--fail MODE]
// Runs the local stand-in of the maker's services on 127.0.0.1 until interrupted. Prints
// "listening on http://127.0.0.1:<port>/" first, then one line per request. --fail makes both
// cross-promotion requests fail: refuse, hang, 500, garbage, huge, wrong-types or null-members.

#include "core/Json.h"
#include "standin/StandinServer.h"

#include <glib-unix.h>
#include <glib.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

int usage()
{
    std::cerr << "usage: zorbel-standin [--port N] [--promo-folder DIR] [--remote-config FILE.json]\n"
                 "                      [--fail refuse|hang|500|garbage|huge|wrong-types|null-members]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    standin::StandinServer::Options options;
    // Every option takes a value, so an option in last place without one is a usage error; `++i`
    // then steps past the value so the loop resumes at the next option.
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (i + 1 >= argc)
            return usage();
        std::string value = argv[++i];
        if (argument == "--port") {
            // `std::stoi` throws on text with no leading number or beyond `int` range, both usage
            // errors; 0 is allowed and asks for any free port.
            try {
                options.port = std::stoi(value);
            } catch (...) {
                return usage();
            }
            if (options.port < 0 || options.port > 65535)
                return usage();
        } else if (argument == "--fail") {
            auto failure = standin::StandinServer::failureNamed(value);
            if (!failure)
                return usage();
            options.failure = *failure;
        } else if (argument == "--promo-folder") {
            options.promoFolder = value;
        } else if (argument == "--remote-config") {
            std::ifstream in(value);
            std::stringstream text;
            text << in.rdbuf();
            // A file that cannot be opened leaves `in` false, so it takes the same "not a JSON
            // object" path as bad JSON.
            auto parsed = in ? core::Json::parse(text.str()) : core::Result<core::Value>::failure("unreadable");
            if (!parsed || !parsed->isDictionary()) {
                std::cerr << "zorbel-standin: " << value << " is not a JSON object\n";
                return 1;
            }
            // Only a top-level object is kept; a later --remote-config replaces an earlier one.
            options.remoteConfig = *parsed->dictionary();
        } else {
            return usage();
        }
    }

    std::string error;
    auto server = standin::StandinServer::start(options, error);
    if (!server) {
        std::cerr << "zorbel-standin: cannot listen: " << error << "\n";
        return 1;
    }
    // Request lines go to stderr, so stdout carries only the listening line.
    server->setLogger([](std::string const& line) { std::cerr << "zorbel-standin: " << line << std::endl; });
    std::cout << "listening on " << server->baseAddress() << std::endl;

    // A null context means the default main context, which is where the server listens, so running
    // this loop is what dispatches its requests.
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    // The unary plus turns the captureless lambda into the plain function pointer that
    // `g_unix_signal_add` takes.
    auto quit = +[](gpointer data) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(data));
        return G_SOURCE_REMOVE;
    };
    g_unix_signal_add(SIGINT, quit, loop);
    g_unix_signal_add(SIGTERM, quit, loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    // `server` is destroyed here, after the loop has stopped.
    return 0;
}
