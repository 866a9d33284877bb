// A second instance for the shared-map tests: opens a block named by its
// argument and answers commands read line by line from stdin:
//   open | close | quit | set NAME VALUE | get NAME | count | list | maxsize N
// Replies and notices go to stdout, one a line:
//   opened existed=0|1, closed, ok, value=..., count=N, list=a,b,
//   update n=K (K-th OnUpdate), applist n=N, first, closelast, error=...
#include "components/widgets/share_map/share_map.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

// Flushes after each line, because stdout to a pipe is fully buffered and the test waits for each
// reply as it comes.
void reply(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Items are joined by commas with none at the end: {"a","b"} gives "a,b", and an empty list gives
// "".
std::string joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ",") + item;
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    // The map name is required; without it the peer exits with 1 before any Qt object is made.
    if (argc < 2) {
        std::fprintf(stderr, "usage: share_map_peer NAME\n");
        return 1;
    }
    QApplication application(argc, argv);
    QWidget owner;
    morvel::TShareMap map(&owner);
    map.SetOpenMapWhen(morvel::omManual);
    map.SetMapName(argv[1]);
    map.SetAutoSynchronize(false);

    // Counts OnUpdate emissions since start, so the first one is reported as "update n=1".
    int updates = 0;
    QObject::connect(&map, &morvel::TShareMap::OnUpdate, [&] { reply("update n=" + std::to_string(++updates)); });
    QObject::connect(&map, &morvel::TShareMap::OnAppListChange,
                     [&] { reply("applist n=" + std::to_string(map.InstanceList().size())); });
    QObject::connect(&map, &morvel::TShareMap::OnOpenFirst, [] { reply("first"); });
    QObject::connect(&map, &morvel::TShareMap::OnCloseLast, [] { reply("closelast"); });

    // Holds the bytes read so far that no newline has ended yet, because one read may carry part
    // of a line or several lines.
    std::string pending;
    const auto runCommand = [&](const std::string& line) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        // Any std::exception from the map becomes an "error=" reply, so the peer keeps taking
        // commands.
        try {
            if (command == "open") {
                map.OpenMap();
                reply(std::string("opened existed=") + (map.MapExisted() ? "1" : "0"));
            } else if (command == "close") {
                map.CloseMap();
                reply("closed");
            } else if (command == "quit") {
                // quit only makes exec return later, so the lines that came in the same read still
                // run.
                application.quit();
            } else if (command == "set") {
                std::string name, value;
                words >> name;
                // The value is the rest of the line after the spaces are skipped: "set k a b"
                // stores "a b".
                std::getline(words >> std::ws, value);
                // The value is published straight away, so other instances can read it right after
                // "ok".
                map.SetMapValue(name, value);
                map.PublishStrings();
                reply("ok");
            } else if (command == "get") {
                std::string name;
                words >> name;
                reply("value=" + map.GetMapValue(name));
            } else if (command == "count") {
                reply("count=" + std::to_string(map.InstanceCount()));
            } else if (command == "list") {
                reply("list=" + joined(map.InstanceList()));
            } else if (command == "maxsize") {
                // A missing or unreadable number leaves size at 0.
                unsigned size = 0;
                words >> size;
                map.SetMaxSize(size);
                reply("ok");
            } else {
                reply("error=unknown command");
            }
        } catch (const std::exception& error) {
            reply(std::string("error=") + error.what());
        }
    };

    // Reading stdin through the event loop lets commands and the map's signals run on one thread
    // without blocking.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[512];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        // At end of input or on a read error the peer quits, so closing its stdin ends it.
        if (got <= 0) {
            application.quit();
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
        // Each complete line is erased from pending before it runs, and a trailing partial line
        // waits for the next read.
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            runCommand(line);
        }
    });
    return application.exec();
}
