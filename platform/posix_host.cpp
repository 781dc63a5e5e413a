// The POSIX host comes here.
