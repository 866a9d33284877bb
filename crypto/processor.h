#pragma once
// Processor identification: vendor, family and model from the processor's
// identification instruction, a description text, and the clock measured
// against the time-stamp counter. The library start uses only the family,
// to choose its byte-swap routine.

#include <cstdint>
#include <string>
#include <string_view>

namespace morvel {

struct TProcessorInfo {
    std::string Vendor;    // the processor's vendor text; empty without the instruction
    std::string ModelName; // the name the processor reports, trimmed; often empty
    int32_t Family = 3;    // 3 without the instruction
    int32_t Model = 0;
    int32_t Type = 0; // 2: a processor of a dual-processor pair
    bool HasTimeStampCounter = false;
    std::string Description;
};

// The model name and "Model <model>" when the processor names itself, else
// "<vendor> P<family> Model <model>"; " (Dual Processor)" follows for type 2.
std::string ProcessorDescription(std::string_view vendor, std::string_view modelName, int32_t family, int32_t model,
                                 int32_t type);

// Identified once, on first use.
const TProcessorInfo& ProcessorInfo();

// The clock in MHz from the time-stamp counter read across 400 ms, measured
// once and then cached; 0 where there is no counter.
int32_t ProcessorSpeedMHz();

} // namespace morvel
