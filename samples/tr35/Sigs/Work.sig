-- 
Alice Example
Example Works Ltd
