#pragma once
// Lets a parser run ahead on a thread of its own while the calling (window)
// thread hands what it reports, in the same order, to the import's sink:
// reading and parsing a file overlap writing its rows. The parser reports
// to a sink that queues; its KeepGoing and Breathe answer false once the
// target's KeepGoing did, and what it reported after that is dropped. The
// calling thread asks the target's KeepGoing before each folder and
// bookmark, as a parser would, and while it waits for the parser, so
// events are let in throughout.

#include <functional>

class IImportSink;

class CImportRelay {
public:
    // Runs parse, which must touch nothing the calling thread uses (no
    // connection, no widget), on a thread of its own with a queueing sink,
    // and replays its reports into target; returns what parse returned.
    static bool Run(IImportSink& target, const std::function<bool(IImportSink&)>& parse);
};
