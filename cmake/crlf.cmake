# A text file with Windows line ends: every LF of IN becomes CR LF in OUT.
#
#   cmake -DIN=README.md -DOUT=README.txt -P cmake/crlf.cmake
file(READ ${IN} text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
