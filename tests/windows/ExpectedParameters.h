#pragma once

// The plug-in's twenty parameters in the order every format lists them, with the numeric
// IDs the CLAP plug-in gives them.
struct ExpectedParameter
{
    unsigned int id;
    const char* name;
    bool automatable;
};

constexpr ExpectedParameter expectedParameters[] = {
    { 0, "Attack", true },       { 1, "Release", true },    { 2, "Input", true },
    { 3, "Output", true },       { 8, "Threshold", true },  { 10, "Mode", true },
    { 11, "ScFilter", true },    { 12, "Mix", true },       { 17, "Input2", true },
    { 15, "Attack2", true },     { 18, "Output2", true },   { 19, "Threshold2", true },
    { 16, "Release2", true },    { 20, "ScFilter2", true }, { 21, "Mix2", true },
    { 14, "Bypass", true },      { 5, "Autogain", true },   { 22, "Dual Mono", true },
    { 6, "Meter Image", false }, { 7, "Display Brightness", false },
};
