// Fuzz target: the check in front of the engine's XML reader. Whatever it
// lets through is walked to its end by that reader, every name and value
// looked at, as the settings and level readers do.
#include "fuzz_support.h"

#include "loaders/loaders.h"

#include <cwchar>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enterWorkingFolder();
    fuzz::createNullDevice();
    fuzz::writeInput("input.xml", data, size);
    XmlAttributeValues values;
    irr::io::IXMLReader* reader = loader_createXMLReader("input.xml", &values);
    if (!reader) return 0;
    size_t elements = 0;
    size_t characters = 0;
    while (reader->read()) {
        characters += std::wcslen(reader->getNodeName()) + std::wcslen(reader->getNodeData());
        if (reader->getNodeType() != irr::io::EXN_ELEMENT) continue;
        for (int i = 0; i < static_cast<int>(reader->getAttributeCount()); ++i) {
            characters += std::wcslen(reader->getAttributeName(i)) + std::wcslen(reader->getAttributeValue(i));
            reader->getAttributeValueAsInt(i);
            reader->getAttributeValueAsFloat(i);
        }
        // The walk notes one entry per element the reader delivers.
        if (elements < values.size() && values[elements].size() > reader->getAttributeCount()) __builtin_trap();
        ++elements;
    }
    reader->drop();
    return characters == static_cast<size_t>(-1);
}
