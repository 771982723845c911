#pragma once

#include <QByteArray>

// The devices the command-line tests' simulator plays, as a devices file.
// Names that need quoting in CSV (space, comma, double quote, line break,
// tab), bytes above 127 with and without valid UTF-8, a zero byte, an empty
// name, and models that the window shows under another name.
inline const QByteArray Devices =
    "Lab one\tZEV+\t02:5a:45:00:00:01\t10.201.1.2\t255.255.255.0\t10.201.1.254\n"
    "Comma, \"quoted\"\tKLOD\t02:5a:45:00:00:02\t10.201.1.3\t255.255.255.0\t10.201.1.254\n"
    "Caf\\xc3\\xa9 \\xff\\xfe\tVELKAN-720\t02:5a:45:00:00:03\t10.201.1.4\t255.255.0.0\t10.201.0.1\n"
    "Cut\\x00hidden\tZEV\\x00+\t02:5a:45:00:00:04\t10.201.1.5\t255.255.255.0\t10.201.1.254\n"
    "Two\\x0alines\\x09tab\tzev+\t02:5a:45:00:00:05\t10.201.1.6\t255.255.255.0\t10.201.1.254\n"
    "\tKLOD\t02:5a:45:00:00:06\t10.201.1.7\t255.255.255.0\t10.201.1.254\n"
    "Ger\\xc3\\xa4t\\xb5\tZEV\t02:5a:45:00:00:07\t10.201.1.8\t255.255.255.0\t10.201.1.254\n";

// What the window's "Export to CSV" writes for these devices, found in this order.
inline const QByteArray ExpectedCsv =
    ",\"Device Name\",\"MAC Address\",\"IP Address\",\"Subnet Mask\",\"Default Gateway\",Model\r\n"
    "1,\"Lab one\",02:5A:45:00:00:01,10.201.1.2,255.255.255.0,10.201.1.254,ZEV+\r\n"
    "2,\"Comma, \"\"quoted\"\"\",02:5A:45:00:00:02,10.201.1.3,255.255.255.0,10.201.1.254,ZEV+\r\n"
    "3,\"Caf\xc3\xa9 \xff\xfe\",02:5A:45:00:00:03,10.201.1.4,255.255.0.0,10.201.0.1,ZEV\r\n"
    "4,Cut,02:5A:45:00:00:04,10.201.1.5,255.255.255.0,10.201.1.254,ZEV\r\n"
    "5,\"Two\nlines\ttab\",02:5A:45:00:00:05,10.201.1.6,255.255.255.0,10.201.1.254,zev+\r\n"
    "6,,02:5A:45:00:00:06,10.201.1.7,255.255.255.0,10.201.1.254,ZEV+\r\n"
    "7,Ger\xc3\xa4t\xb5,02:5A:45:00:00:07,10.201.1.8,255.255.255.0,10.201.1.254,ZEV\r\n";
