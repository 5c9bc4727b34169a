// The translation unit that makes a precompiled header; it has no code.
