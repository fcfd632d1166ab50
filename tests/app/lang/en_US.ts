<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>tst_LanguageManager</name>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
</context>
</TS>
