#pragma once
// A document with no data that nothing in the program creates.

namespace shell {

class CTabDoc {
public:
    virtual ~CTabDoc() = default;
    bool OnNewDocument() { return true; }
    void Serialize() {}
};

} // namespace shell
