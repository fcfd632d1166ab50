<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>tst_LanguageManager</name>
    <message>
        <source>语言</source>
        <translation>语言（中文）</translation>
    </message>
</context>
</TS>
