#pragma once
// A small object with a virtual destructor only; nothing in the program creates it.

namespace shell {

class CKVObject {
public:
    virtual ~CKVObject() = default;
};

} // namespace shell
