// The benchmarks' precompiled headers are made with this target's options.
